#include "catalogue/state_mutex.h"

std::mutex g_StateMutex;
