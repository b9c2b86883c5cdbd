// TClassTabBar: the strip under the quote grid. On the left the class tabs, one per group of
// security sets, each captioned with the set it shows and, for a group of several sets, a
// triangle that opens the group's menu; on the right the horizontal scroll bar of the grid.
//
// Main thread; a child of its frame. The frame decides what a click opens.
#pragma once

#include <QPixmap>
#include <QWidget>
#include <cstdint>
#include <vector>

class TGridScrollBar;

struct TClassTab {
    int32_t miSetIndex = -1;  // the set the tab opens (the last one chosen in its group)
    QString caption;
    bool hasMenu = false;  // the group holds more than one set
};

class TClassTabBar : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kHeight = 24;

    TClassTabBar(QWidget* parent, const QPixmap& triangle, const QPixmap& triangleSelected);

    void SetTabs(std::vector<TClassTab> tabs);
    int TabCount() const { return static_cast<int>(tabs_.size()); }
    TClassTab& Tab(int index) { return tabs_[static_cast<size_t>(index)]; }
    const TClassTab& Tab(int index) const { return tabs_[static_cast<size_t>(index)]; }
    // -1: none.
    void SetSelected(int index);
    int Selected() const { return selected_; }
    void RefreshTab(int index);
    TGridScrollBar* HScroll() const { return hscroll_; }
    // Where tab `index` is drawn, and where its triangle is (empty without one).
    QRect TabRect(int index) const;
    QRect TriangleRect(int index) const;

  signals:
    void tabClicked(int index);
    void tabMenuClicked(int index, const QPoint& globalPos);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    int TrackWidth() const;

    std::vector<TClassTab> tabs_;
    int selected_ = -1;
    QPixmap triangle_, triangleSelected_;
    TGridScrollBar* hscroll_;
};
