// The whole program on the headless widgetset: modules initialised, the
// application bound, the seven windows created in the program body's order,
// with a settings file of its own and the port on the simulated programmer.
#pragma once

#include "tests/support/AppFixture.h"

class ProgramTest : public apptest::AppFixture {};
