/*
 * Joins the list model to its box. Every change to the list, whether from input, keys or clicks,
 * ends in mRefresh, which sends the page's rows and the selected row to the box for painting.
 */
#include "KBWizPanel.h"

#include <QVBoxLayout>

#include "KBWizBox.h"

using namespace Qt::StringLiterals;

TKBWizPanel::TKBWizPanel(QWidget* parent, TCommandManager& commands,
                         TKBWizList::TKindLabel kindLabel)
    : QWidget(parent), mList(std::make_unique<TKBWizList>(commands, std::move(kindLabel))) {
    setObjectName(u"KBWizPanel"_s);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x41, 0x41, 0x41));  // the 1-pixel frame
    setPalette(pal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    mBox = new TKBWizBox(this);
    column->addWidget(mBox);
    mBox->SetOnSelect([this](int row) {
        mList->mSelectRow(row);
        mRefresh();
    });
    mBox->SetOnExecute([this](int row) {
        // The selection moves to the double-clicked row before the execute callback reads it.
        mList->mSelectRow(row);
        mRefresh();
        if (mOnExecute) mOnExecute();
    });
    // The box's ten-row size hint plus the one-pixel frame on each side.
    setFixedSize(mBox->sizeHint() + QSize(2, 2));
    hide();
}

TKBWizPanel::~TKBWizPanel() = default;

void TKBWizPanel::mSetInput(const QString& text, TMatchType match) {
    // The byte array holds the UTF-8 text for as long as the list matches it; the entries the list
    // keeps are copied into their own strings.
    const QByteArray utf8 = text.trimmed().toUtf8();
    mList->mSetInput(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), match);
    mRefresh();
}

bool TKBWizPanel::mListKey(int key) {
    switch (key) {
        case Qt::Key_Up:
            mList->mUp();
            break;
        case Qt::Key_Down:
            mList->mDown();
            break;
        case Qt::Key_PageUp:
            mList->mPageUp();
            break;
        case Qt::Key_PageDown:
            mList->mPageDown();
            break;
        default:
            return false;
    }
    // A true result tells the caller the key was used by the list.
    mRefresh();
    return true;
}

void TKBWizPanel::mRefresh() {
    QStringList rows;
    for (const std::string& r : mList->mPageRows()) rows << QString::fromStdString(r);
    mBox->SetRows(rows, mList->Row());
}
