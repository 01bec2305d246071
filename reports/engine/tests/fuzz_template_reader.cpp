// libFuzzer target: the report-template reader on any file, then the text templates and
// expressions of every object it read. A reader may refuse the input with its message; a
// crash or a sanitizer report is a finding.
#include <reports/engine/rpt_expression.h>
#include <reports/engine/rpt_template.h>

#include <core/base/fw_exceptions.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const TRTemplate t = TRTemplate::loadXml(bytes, QStringLiteral("fuzz.frf"));
        for (const TRTemplateBand &band : t.bands)
            for (const TRTemplateObject &object : band.objects) {
                try {
                    TRTextTemplate::parse(object.text);
                } catch (const EFWError &) {
                }
            }
        TRTemplate::loadXml(t.toXml(), QStringLiteral("again.frf"));
    } catch (const EFWError &) {
    }
    return 0;
}
