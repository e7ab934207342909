// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// A scrolling list whose rows are real widgets, made only for the rows in sight: the widgets are kept in a pool and
// given the rows that are visible after every scroll, resize or change. The cost of a change does not grow with the
// length of the list. Subclasses say where rows are and fill a row widget; they call refresh() after a change.

#include <QAbstractScrollArea>
#include <QList>

class VLMRowPoolView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit VLMRowPoolView(QWidget *parent = nullptr);

    // Places and fills the visible rows again and updates the scroll range.
    void refresh();
    // The widget showing the row while it is in sight; null otherwise.
    [[nodiscard]] QWidget *widgetForRow(int row) const;
    // Scrolls so that the end of the list is in sight.
    void scrollToEnd();

protected:
    [[nodiscard]] virtual int rowCount() const = 0;
    [[nodiscard]] virtual int rowTop(int row) const = 0;
    // The row under the content height y (0 at the top of the first row); rows are not empty.
    [[nodiscard]] virtual int rowAtY(int y) const = 0;
    [[nodiscard]] virtual int contentHeight() const = 0;
    [[nodiscard]] virtual QWidget *makeRow(QWidget *parent) = 0;
    virtual void bindRow(QWidget *widget, int row) = 0;

    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Bound {
        QWidget *widget = nullptr;
        int row = -1;
    };
    QList<Bound> m_pool;
};
