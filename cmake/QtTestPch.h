// Headers precompiled for the Qt test programs (see zt_qt_pch).
#pragma once

#include "QtPch.h"

#include <QTest>
#include <gtest/gtest.h>
