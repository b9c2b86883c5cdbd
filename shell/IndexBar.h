// TIndexBar: the headline index bar of the main window's status line. Three cells, for the
// Shanghai, Shenzhen and growth-board indexes: label, last value, change, change percentage
// and turnover in hundred millions, red when up and green when down. The texts and colours
// come from PrimeIndexCells (core/PrimeIndexBar.h); the bar only paints them.
//
// Main thread; owned by the main window, refreshed by its mDispPrimIndex.
#pragma once

#include <QString>
#include <QWidget>
#include <array>

class QLabel;
class TDataService;

class TIndexBar : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kCells = 3;

    explicit TIndexBar(QWidget* parent);
    // Reads the first three headline indexes of the data service.
    void Refresh(const TDataService& ds);
    QString CellText(int cell) const;

  private:
    struct TCell {
        QLabel* name = nullptr;
        QLabel* price = nullptr;
        QLabel* change = nullptr;
        QLabel* percent = nullptr;
        QLabel* amount = nullptr;
    };
    std::array<TCell, kCells> cells_;
};
