// TMouseFloatFrm: the small floating hint (a bubble with a title and a few lines) that the
// charts show when the mouse rests on one of their elements. One window at a time, held
// here: a chart fills it when the mouse comes to rest, shows it when its hint timer fires,
// and closes it when it moves on or shows another security.
//
// Main thread only.
#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

class TMouseFloatFrm : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kWidth = 127;

    const QString& Title() const { return mTitle; }
    const QStringList& Content() const { return mContent; }

    // Creates the window when there is none, sets its title and lines and lays it out
    // without showing it.
    static void mFill(const QString& title, const QStringList& lines);
    // Shows the window filled last with its bottom at the mouse (left = x - 95, never
    // above the screen's top); nothing when none was filled.
    static void mShowAt(QPoint globalMouse);
    // Closes and frees the window when there is one.
    static void mClose();
    // The window, nullptr when none.
    static TMouseFloatFrm* Instance();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    TMouseFloatFrm();
    void mLayout();

    QString mTitle;
    QStringList mContent;
};
