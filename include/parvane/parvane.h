#pragma once

// The embedding API: configure an Inliner and run inline calls.
//
//   parvane::InlinerOptions options;
//   options.keepAtRules = true;
//   parvane::Inliner inliner(std::move(options));
//   parvane::Result<std::string> html = inliner.inlineDocument(input);
//   if (!html) std::cerr << html.error().display() << '\n';

#include "html/parse_mode.h"
#include "lib/errors.h"
#include "lib/inliner.h"
#include "lib/options.h"
#include "lib/result.h"
#include "lib/stylesheet_cache.h"
#include "url/url.h"
