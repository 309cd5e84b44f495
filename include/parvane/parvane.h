#pragma once

// The embedding API: configure an Inliner and run inline calls.
//
//   parvane::InlinerOptions options;
//   options.keepAtRules = true;
//   parvane::Inliner inliner(std::move(options));
//   parvane::Result<std::string> html = inliner.inlineDocument(input);
//   if (!html) std::cerr << html.error().display() << '\n';

#include "html/parse_mode.h"
#include "inline/code_blocks.h"
#include "inline/errors.h"
#include "inline/inliner.h"
#include "inline/options.h"
#include "inline/report.h"
#include "inline/result.h"
#include "inline/stylesheet_cache.h"
#include "url/url.h"
