// Reading the indicator catalogue document into records (TZBInterface's loader).
//
// Schema: the document element's child "inds" holds one element per indicator (name,
// describe, isMain, circle), each with children "indVals" (valCnt; per value name, type,
// drawStyle, lineStyle, lineWeight, color), "indVars" (varCnt; per parameter name, min,
// max, def) and "coordVals" (coordCnt; per entry value). Children are taken by position.
//
// Nothing is stored past a record's room: counts, names and enumerations beyond their
// limits are cut, and an entry of a built-in name is checked against what its calculation
// needs (rows, row types, parameters and their ranges) and repaired or refused. Each such
// change adds a line to `problems`.
#pragma once

#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "Indicator.h"

// Appends the records of the document element `root` in file order. Without "inds" the
// catalogue is empty.
void ReadIndCatalog(const pugi::xml_node& root, std::vector<std::unique_ptr<TIndicator>>* out,
                    std::vector<std::string>* problems);
