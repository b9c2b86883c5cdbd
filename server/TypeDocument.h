// The type document (server/data/classdict.xml) compiled into the server, so that an
// installed zentaro-server needs no data files to hand terminals their security sets.
#pragma once

#include <string_view>

std::string_view BuiltInTypeDocument();
