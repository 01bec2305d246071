// The element names of HTML 4.01 with their numbers.
#include <rateconv/html/html_tags.h>

#include <rateconv/html/html_names.h>

#include <algorithm>
#include <iterator>

namespace {

// Alphabetical, numbered from 1.
const THtmlTag kTags[] = {
    {"a", 1}, {"abbr", 2}, {"acronym", 3}, {"address", 4}, {"applet", 5}, {"area", 6}, {"b", 7},
    {"base", 8}, {"basefont", 9}, {"bdo", 10}, {"big", 11}, {"blockquote", 12}, {"body", 13},
    {"br", 14}, {"button", 15}, {"caption", 16}, {"center", 17}, {"cite", 18}, {"code", 19},
    {"col", 20}, {"colgroup", 21}, {"dd", 22}, {"del", 23}, {"dfn", 24}, {"dir", 25}, {"div", 26},
    {"dl", 27}, {"dt", 28}, {"em", 29}, {"fieldset", 30}, {"font", 31}, {"form", 32},
    {"frame", 33}, {"frameset", 34}, {"h1", 35}, {"h2", 36}, {"h3", 37}, {"h4", 38}, {"h5", 39},
    {"h6", 40}, {"head", 41}, {"hr", 42}, {"html", 43}, {"i", 44}, {"iframe", 45}, {"img", 46},
    {"input", 47}, {"ins", 48}, {"isindex", 49}, {"kbd", 50}, {"label", 51}, {"legend", 52},
    {"li", 53}, {"link", 54}, {"map", 55}, {"menu", 56}, {"meta", 57}, {"noframes", 58},
    {"noscript", 59}, {"object", 60}, {"ol", 61}, {"optgroup", 62}, {"option", 63}, {"p", 64},
    {"param", 65}, {"pre", 66}, {"q", 67}, {"s", 68}, {"samp", 69}, {"script", 70}, {"select", 71},
    {"small", 72}, {"span", 73}, {"strike", 74}, {"strong", 75}, {"style", 76}, {"sub", 77},
    {"sup", 78}, {"table", 79}, {"tbody", 80}, {"td", 81}, {"textarea", 82}, {"tfoot", 83},
    {"th", 84}, {"thead", 85}, {"title", 86}, {"tr", 87}, {"tt", 88}, {"u", 89}, {"ul", 90},
    {"var", 91},
};

// Kept outside kTags so that neither the search nor Count sees it.
const THtmlTag kUnknownTag = {"", 0};

} // namespace

// Bisection finds the first entry that does not sort before the name, so kTags must stay in the
// order CompareAscii uses; a misplaced entry could hide itself or others. The result refers to a
// static entry and stays valid for the whole run.
const THtmlTag &THtmlTagList::Find(QStringView name)
{
    const auto it = std::partition_point(std::begin(kTags), std::end(kTags),
        [name](const THtmlTag &t) { return CompareAscii(name, t.name) > 0; });
    // The end test must come first: "xyz" sorts after "var" and leaves no entry to compare. "bq"
    // stops at "br", which differs, so it is unknown too.
    if (it == std::end(kTags) || CompareAscii(name, it->name) != 0)
        return kUnknownTag;
    return *it;
}

// The same object that Find returns for a name it does not have.
const THtmlTag &THtmlTagList::Unknown()
{
    return kUnknownTag;
}

int THtmlTagList::Count()
{
    return int(std::size(kTags));
}
