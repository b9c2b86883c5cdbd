// TFunTrendsFrame: the fund-flow view of a security: main fund flow and net flow by order
// size on the left ("资金进出统计"), the buy and sell shares by order size on the right
// ("资金多空对比"), over the period chosen below ("当日", "5日", "15日", "30日": today, or
// today with the 4, 14 or 29 trading days before it).
//
// It asks the earlier days' statistics when it gets a security and today's every five
// minutes; the host forwards mDispFundInfo.
//
// Main thread.
#pragma once

#include <QImage>
#include <QTimer>
#include <array>

#include "ZtoFunInOutGraphics.h"
#include "ZtoFunStraddleGraphics.h"
#include "shell/ZtoBaseFrame.h"

class QLabel;

class TFunTrendsFrame : public TZtoBaseFrame {
    Q_OBJECT
  public:
    static constexpr int kAskInterval = 300000;

    // `inPriceList`: the view sits inside a quote board (the statistics request says so).
    TFunTrendsFrame(QWidget* parent, TViewHost& host, bool inPriceList = false);
    ~TFunTrendsFrame() override;

    void SetCommodity(TCommodity* security) override;
    void mDispFundInfo(TCommodity* security) override;
    void mStopData() override;

    // The period chosen: the day-statistics entry it reads (0 today, 1 5 days, 2 15 days,
    // 3 30 days).
    int Period() const { return miPeriod; }
    void SetPeriod(int entry);
    const QImage& InOutPicture() const { return mInOutBitmap; }
    const QImage& StraddlePicture() const { return mStraddleBitmap; }

  protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

  private:
    void mRedraw();
    void OnAskTimer();
    QRect LabelRect(int i) const;

    bool mbInPriceList;
    int miPeriod = 0;
    QImage mInOutBitmap, mStraddleBitmap;
    TZtoFunInOutGraphic mInOutGraphics;
    TZtoFunStraddleGraphic mStraddleGraphics;
    QTimer AskTimer;
};
