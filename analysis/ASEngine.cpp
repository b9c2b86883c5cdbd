#include "ASEngine.h"

#include "ZBInterface.h"
#include "shell/ProgramFolder.h"

TZBInterface& ProgramEngine() {
    static TZBInterface engine(TProgramFolder::Path().toStdString());
    static const bool loaded = engine.mInitial().ok();
    (void)loaded;  // an unreadable catalogue leaves it empty: windows say the indicator is gone
    return engine;
}
