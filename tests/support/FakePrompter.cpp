#include "support/FakePrompter.h"
