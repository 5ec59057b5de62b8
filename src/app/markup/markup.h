#pragma once
// The inline colour markup: "&CLR[" attributes "]" content "&ECL".
#include "app/markup/colored_chars.h"
#include "app/markup/layout_from_markup.h"
#include "app/markup/leading_spaces.h"
#include "app/markup/strip_formatting.h"
