/*
 * Joins the Identity constants into texts, so kVersion 0x010A reads as 1.10.
 */
#include "support/identity.h"

#include "support/text_helpers.h"

Text versionText() {
  return intToText(Identity::kMajor) + "." + intToText(Identity::kMinor) + Identity::kVersionSuffix;
}

PString<36> defaultUploaderText() { return "MLD " + versionText(); }
