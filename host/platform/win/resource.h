#pragma once

// Resource numbers of the program's own resources.
#define IDI_APP_ICON 101
