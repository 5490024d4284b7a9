// The document templates as the tests expect them, written out by hand: what
// stands in front of the body; behind it comes "}".
#pragma once

#include <string>

inline const std::string HtmlHead =
    R"x({\rtf1\ansi\ansicpg1252\deff0\deftab720{\fonttbl{\f0\MS Sans Serif}})x"
    R"x({\colortbl\red0\green0\blue0;\red0\green0\blue128;\red128\green0\blue128;\red0\green128\blue0;})x"
    R"x(\deflang1033\pard\plain\f0\fs20 )x";
inline const std::string ExprHead =
    R"x({\rtf1\ansi\ansicpg1252\deff0\deftab720{\fonttbl{\f0\MS Sans Serif}})x"
    R"x({\colortbl\red0\green0\blue0;\red0\green0\blue128;\red128\green0\blue0;\red0\green128\blue0;\red0\green0\blue225;})x"
    R"x(\deflang1033\pard\plain\f0\fs26 )x";
