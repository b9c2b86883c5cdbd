// Small views for navigation tests: each records what the main window asked of it (the
// arguments of every navigation, stops, selections, keys) and keeps its list context the way
// a real view does, so the history and the tabs can read it back.
#pragma once

#include <QList>
#include <initializer_list>
#include <vector>

#include "shell/ViewFactory.h"
#include "shell/ZtoBaseFrame.h"

class TTestView : public TZtoBaseFrame {
  public:
    TTestView(QWidget* parent, TViewHost& host, TChildType kind)
        : TZtoBaseFrame(parent, kind, host) {
        setFocusPolicy(Qt::StrongFocus);
    }

    std::vector<TGoToArgs> opens;
    int stops = 0, selects = 0, unselects = 0;
    QList<int> keys;     // keys given to mFormKeyDown
    QList<int> claimed;  // keys the view keeps for itself
    int32_t listPos = 0;
    int32_t period = -1;
    QStringList indicators;

    const TGoToArgs& Last() const { return opens.back(); }
    void mOpen(const TGoToArgs& a) override {
        opens.push_back(a);
        SetCommodity(a.commodity);
        SetSetIndex(a.setIndex);
        SetSortType(a.sortType);
        SetSortField(a.sortField);
        listPos = a.position;
        if (a.period >= 0) period = a.period;
    }
    int32_t mListPos() const override { return listPos; }
    int32_t mPeriod() const override { return period; }
    bool mClaimsKey(int key, Qt::KeyboardModifiers) const override { return claimed.contains(key); }
    void mFormKeyDown(int& key, Qt::KeyboardModifiers) override { keys << key; }
    void mShowIndicator(const QString& name) override { indicators << name; }
    void mStopData() override {
        ++stops;
        TZtoBaseFrame::mStopData();
    }
    void mSelect() override { ++selects; }
    void mUnSelect() override { ++unselects; }
};

// A factory whose every listed kind is a TTestView.
class TTestViews {
  public:
    TTestViews(std::initializer_list<TChildType> kinds) {
        for (TChildType k : kinds) {
            factory.mRegister(k, [](QWidget* parent, TViewHost& host, TChildType kind) {
                return new TTestView(parent, host, kind);
            });
        }
    }
    TViewFactory factory;
};
