#include "state/ExternalXml.h"

#include <gtest/gtest.h>

namespace
{
std::unique_ptr<juce::XmlElement> parse (const std::string& text)
{
    return ExternalXml::parse (text.data(), text.size());
}
}

TEST (ExternalXml, AcceptsTheDocumentsThisSystemWrites)
{
    const std::string documents[] = {
        "<Velmorin/>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Velmorin a=\"1\"><PARAM id=\"C_Cutoff\" value=\"5\"/></Velmorin>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Velmorin a='&amp;&lt;&#65;'>\r\n  <PARAM id=\"x\"\r\n value=\"1\"/>\r\n</Velmorin>\r\n",
        "<!-- a hand-edited map --><Velmorin_MIDI_MAP><C_Cutoff cc=\"74\"/><!-- note --></Velmorin_MIDI_MAP>",
        "<VELMORIN_SOUND Sound_Name=\"Kick \xc3\xa9\" Cutoff=\"0.5\"/>",
        "<VELMORIN_SOUND Sound_Name=\"\xe3\x83\x89\xf0\x9f\xa5\x81\xef\xbf\xbd\xf4\x8f\xbf\xbf\" Cutoff=\"0.5\"/>",
    };

    for (const auto& document : documents)
        EXPECT_NE (parse (document), nullptr) << document;

    EXPECT_EQ (parse (documents[2])->getStringAttribute ("a"), "&<A");
}

TEST (ExternalXml, RefusesWhatTheParserMishandles)
{
    // Each of these either hangs JUCE 7.0.5's parser, is accepted by it although
    // cut off, or is outside what this system writes.
    const auto fuzzedHang = [] (const char* name)
    {
        juce::MemoryBlock content;
        juce::File (VELMORIN_TEST_DATA).getChildFile (name).loadFileAsData (content);
        EXPECT_GT (content.getSize(), 0u) << name;
        return std::string (static_cast<const char*> (content.getData()), content.getSize());
    };

    const std::string documents[] = {
        fuzzedHang ("parser-hang.xml"),
        fuzzedHang ("overlong-utf8-hang.xml"),
        "<a><?pi?>text</a>",
        "<a><!-- c -->text</a>",
        "<a>text</a>",
        "<a><![CDATA[x]]></a>",
        "<!DOCTYPE a><a/>",
        "<VELMORIN_SOUND Cutoff=\"0.1\"",
        "<Velmorin><PARAM id=\"C_Cutoff\" value=\"5\"/>",
        "<a></b>",
        "<a b=\"1\"c=\"2\"/>",
        "<a b=\"<\"/>",
        "<a/><b/>",
        "",
        "   ",
        std::string ("<a b=\"\xff\"/>"),
        // Not well-formed UTF-8: overlong '<' in two and three bytes, a
        // surrogate, beyond U+10FFFF, a sequence cut short.
        std::string ("<a b=\"\xc0\xbc\"/>"),
        std::string ("<a b=\"\xe0\x80\xbc\"/>"),
        std::string ("<a b=\"\xed\xa0\x80\"/>"),
        std::string ("<a b=\"\xf4\x90\x80\x80\"/>"),
        std::string ("<a b=\"\xe2\x82\"/>"),
        [] { std::string s; for (int i = 0; i < 300; ++i) s += "<a>"; for (int i = 0; i < 300; ++i) s += "</a>"; return s; }(),
    };

    for (const auto& document : documents)
        EXPECT_EQ (parse (document), nullptr) << document;
}

TEST (ExternalXml, ReadsUpToTheFirstZeroByteAndWithinItsSize)
{
    const std::string withZero ("<a/>\0garbage", 12);
    EXPECT_NE (parse (withZero), nullptr);
    EXPECT_EQ (ExternalXml::parse ("<a/>", 3), nullptr);
    EXPECT_EQ (ExternalXml::parse (nullptr, 10), nullptr);
}
