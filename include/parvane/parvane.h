#pragma once

// The embedding API: configure an Inliner and run inline calls.
//
//   parvane::InlinerOptions options;
//   options.keepAtRules = true;
//   parvane::Inliner inliner(std::move(options));
//   parvane::Result<std::string> html = inliner.inlineDocument(input);
//   if (!html) std::cerr << html.error().display() << '\n';

#include "html/parse_mode.h"
#include "inline/code_blocks/code_blocks.h"
#include "inline/core/errors.h"
#include "inline/core/inliner.h"
#include "inline/core/options.h"
#include "inline/core/result.h"
#include "inline/loading/load_confinement.h"
#include "inline/loading/loaded_stylesheet_cache.h"
#include "inline/report/report.h"
#include "inline/text/plain_text.h"
#include "url/url.h"
