// Markdown through cmark.
#include "fuzz/documentcheck.h"

// The whole input goes to fuzzReader unsplit, under the name "document.markdown".
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzReader(readMarkdown, data, size, "document.markdown");
}
