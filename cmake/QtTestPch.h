// Headers precompiled for the Qt test programs (see zt_qt_pch).
#pragma once

#include <gtest/gtest.h>

#include <QTest>

#include "QtPch.h"
