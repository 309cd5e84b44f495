#pragma once

// The embedding API: configure an Inliner and run inline calls.
//
//   parvane::InlinerOptions options;
//   options.keepAtRules = true;
//   parvane::Inliner inliner(std::move(options));
//   parvane::Result<std::string> html = inliner.inlineDocument(input);
//   if (!html) std::cerr << html.error().display() << '\n';

#include "parvane/code_blocks.h"
#include "parvane/errors.h"
#include "parvane/inliner.h"
#include "parvane/loaded_stylesheet_cache.h"
#include "parvane/loader.h"
#include "parvane/options.h"
#include "parvane/plain_text.h"
#include "parvane/report.h"
#include "parvane/url.h"
