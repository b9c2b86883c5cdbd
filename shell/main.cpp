// zentaro: the market-data terminal.
#include "ViewFactory.h"
#include "ZtApplication.h"

int main(int argc, char** argv) {
    // Every folder built into the program registers its views (cmake/ZtViews.cmake).
    TViewFactory views;
    RegisterProgramViews(views);
    return RunTerminal(argc, argv, views);
}
