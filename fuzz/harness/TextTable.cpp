// Text tables: the bytes are a whole "texts/*.txt" file, parsed the way loadData() hands a
// file's contents to the parser (as C text, so an embedded NUL ends it), then every text is
// read back as the screens read them, and the header's plural rule is read and asked for
// the forms of a few numbers, as the table's discovery and formatPlural() do.
#include <string>

#include "fuzz/harness/Common.h"
#include "fuzz/harness/Harness.h"
#include "game/services/Localization.h"
#include "game/services/PluralRule.h"

namespace fuzz {

void fuzzTextTable(const std::uint8_t* data, std::size_t size) {
    prepareEnvironment();
    pro::Localization* texts = pro::Localization::getInstance();
    const std::string text = asText(data, size);
    texts->parseTextData(text.c_str(), "fuzz table");
    // Every key the file could have defined, looked up the way screens do.
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        const size_t eq = line.find('=');
        if (eq != std::string::npos) {
            const std::string& value = texts->getString(line.substr(0, eq).c_str());
            (void)value.size();
        }
        start = end + 1;
    }
    texts->getString("");
    texts->getString("no such key");
    pro::PluralRule rule;
    if (rule.parse(texts->getString("language.plural"))) {
        for (int n : {0, 1, 2, 5, 11, 21, 101, 1000000, -7})
            (void)rule.formFor(n);
    }
    delete texts;  // the next run starts from an empty table
}

}  // namespace fuzz
