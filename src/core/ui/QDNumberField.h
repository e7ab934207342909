// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// A text field for a whole number typed as plain decimal digits, up to `max`. Input methods are off, so nothing
// composes characters in it. Its number formatter cannot be replaced.

#include <QLineEdit>

class QDNumberFormatter;
class QValidator;

class QDNumberField : public QLineEdit {
    Q_OBJECT
public:
    explicit QDNumberField(QWidget *parent = nullptr);

    [[nodiscard]] quint64 max() const;
    void setMax(quint64 max);

    [[nodiscard]] QDNumberFormatter *formatter() const { return m_formatter; }
    // Refuses any other formatter: the field keeps its own and logs "Can't change formatter".
    void setFormatter(QValidator *formatter);

private:
    QDNumberFormatter *m_formatter = nullptr;
};
