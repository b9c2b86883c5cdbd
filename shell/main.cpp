// zentaro: the market-data terminal.
#include "ZtApplication.h"

int main(int argc, char** argv) { return RunTerminal(argc, argv); }
