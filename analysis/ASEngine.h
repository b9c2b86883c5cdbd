// The program's indicator engine: one catalogue ("Formula/indicator.xml" of the program
// folder) loaded on first use and kept for the run. Main thread.
#pragma once

class TZBInterface;

TZBInterface& ProgramEngine();
