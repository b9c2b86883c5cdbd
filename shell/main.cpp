// zentaro: the market-data terminal.
#include "ViewFactory.h"
#include "ZtApplication.h"
#include "lists/ListViews.h"

int main(int argc, char** argv) {
    // The views of the other folders register here as they join the program.
    TViewFactory views;
    RegisterListViews(views);
    return RunTerminal(argc, argv, views);
}
