// Names of parameterised test cases taken from their titles.
#pragma once

#include <gtest/gtest.h>
#include <cctype>
#include <string>

// "a table without end tags" becomes "ATableWithoutEndTags".
struct TitleName
{
    template<typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case> &info) const
    {
        std::string name;
        bool upper = true;
        for (const char *c = info.param.title; *c; ++c) {
            if (std::isalnum(static_cast<unsigned char>(*c))) {
                name += upper ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
                upper = false;
            } else {
                upper = true;
            }
        }
        return name;
    }
};
