// TKBWizBox: the keyboard wizard's list: ten fixed-width rows of text (kind label, code,
// name) painted in a double-width CJK monospace face so the columns line up, the selected
// row highlighted. A click selects a row; a double click asks to run it.
//
// Main thread; a child of the wizard panel, which fills it.
#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

class TKBWizBox : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kRowHeight = 20;
    static constexpr int kColumns = 26;  // characters of a row

    explicit TKBWizBox(QWidget* parent);
    void SetRows(const QStringList& rows, int selected);
    const QStringList& Rows() const { return rows_; }
    int Selected() const { return selected_; }
    void SetOnSelect(std::function<void(int row)> f) { onSelect_ = std::move(f); }
    void SetOnExecute(std::function<void(int row)> f) { onExecute_ = std::move(f); }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    int RowAt(int y) const;

    QStringList rows_;
    int selected_ = -1;
    std::function<void(int)> onSelect_, onExecute_;
};
