// The banner's title and rights-holder texts, held scrambled and deciphered each time
// the banner is shown.
#pragma once

#include "support/pstring.h"

PString<45> bannerTitle();
PString<45> bannerRightsHolder();
