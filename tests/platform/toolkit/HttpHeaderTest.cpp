/*
 * Checks a list of "Name: value" lines in which header names are compared whole and without regard
 * to case.
 */
#include "QStringPrint.h"

#include "platform/toolkit/HttpHeader.h"

#include <gtest/gtest.h>

namespace tolv::toolkit {
namespace {

TEST(HttpHeader, AddReplacesTheFirstLineOfTheNameAndGetReadsIt)
{
    THttpHeader h;
    h.AddHeader(QStringLiteral("Content-Type"), QStringLiteral("text/xml"));
    h.AddHeader(QStringLiteral("SOAPAction"), QStringLiteral("\"urn:x\""));
    // Differs from the first name only in case, so the line is replaced where it stands, with the
    // new spelling, and the list keeps two entries.
    h.AddHeader(QStringLiteral("content-type"), QStringLiteral("application/soap+xml"));
    EXPECT_EQ(h, (QStringList{QStringLiteral("content-type: application/soap+xml"), QStringLiteral("SOAPAction: \"urn:x\"")}));
    // Added as a raw line, bypassing AddHeader, to show that reading trims the blanks around the
    // value.
    h.append(QStringLiteral("Content-Typo:  outro  "));
    EXPECT_EQ(h.GetHeaderValue(QStringLiteral("CONTENT-TYPE")), QStringLiteral("application/soap+xml"));
    EXPECT_EQ(h.GetHeaderValue(QStringLiteral("Content-Typo")), QStringLiteral("outro"));
    EXPECT_EQ(h.GetHeaderValue(QStringLiteral("Content")), QString()); // a name is not a prefix
    EXPECT_EQ(h.GetHeaderValue(QStringLiteral("Authorization")), QString());
}

} // namespace
} // namespace tolv::toolkit
