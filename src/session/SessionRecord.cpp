#include "session/SessionRecord.h"
