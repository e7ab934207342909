// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The edit rule of the digits-only number field: a deletion is always accepted; any other edit must leave decimal
// digits only, reading as a value of at most `max`. The validator compares each proposed text with the field's
// current text, which it follows once attached to a line edit.

#include <QPointer>
#include <QValidator>

#include <limits>

class QLineEdit;

class QDNumberFormatter : public QValidator {
    Q_OBJECT
public:
    static constexpr quint64 kDefaultMax = static_cast<quint64>(std::numeric_limits<qint64>::max());

    explicit QDNumberFormatter(QObject *parent = nullptr);

    [[nodiscard]] quint64 max() const { return m_max; }
    void setMax(quint64 max) { m_max = max; }

    // Follows the line edit's text as the current text of each proposed edit.
    void attach(QLineEdit *field);

    // Whether changing the current text to the proposed one is accepted.
    [[nodiscard]] bool isPartialStringValid(const QString &proposed, const QString &current) const;

    State validate(QString &input, int &pos) const override;

private:
    quint64 m_max = kDefaultMax;
    QPointer<QLineEdit> m_field;
    QString m_current;
};
