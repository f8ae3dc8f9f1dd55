// Spoken key names: every character typed into the file-name box gives something to say, and
// what is said can never be taken by the synthesizer for an option.
#include "fuzz/fuzzcheck.h"
#include "sources/KeyName.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString typed = fuzzText(QByteArrayView(data, qsizetype(size)));
    for (QChar c : typed) {
        const QString key(c);
        const QString name = keyName(key);
        FUZZ_CHECK(!name.isEmpty());
        FUZZ_CHECK(!looksLikeOption(name));
        // A name is given for signs; letters and digits are said as they are, capitals announced.
        if (c.isLetterOrNumber() && !(c >= u'A' && c <= u'Z')) FUZZ_CHECK(name == key);
        if (c >= u'A' && c <= u'Z') FUZZ_CHECK(name.endsWith(key) && name.size() > 1);
    }
    return 0;
}
