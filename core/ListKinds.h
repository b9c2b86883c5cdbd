// What each kind of quote list (TPLType) is: one row per kind, so code asks the kind's traits
// instead of testing kinds or ranges of them. A new list kind is one enum value and one row.
#pragma once

#include "BaseTypes.h"

struct TListKind {
    TPLType kind;
    bool specialSetSlot;  // has its own column set in "PLSpecFields" of "config.xml"
    bool specialColumns;  // shows that special set instead of the user's columns
    bool userColumns;     // the user edits its columns (header menu, widths kept)
    bool pane;            // a small pane beside other views: no tab strip, and the keyboard
                          // wizard takes the keys back when the pointer leaves it
    bool stretchColumns;  // its columns stretch to the grid's width
    bool serverSort;      // a click on a header sorts through the server
    bool fundFlow;        // asks the main-force flow of its rows
    bool checkBoxes;      // the number column shows check boxes (selection results)
};

// The traits of `kind`; kinds out of range read as pltNormal.
const TListKind& ListKind(TPLType kind);
