/*
 * Holds one KrCurveLinearization per channel of a colour space and applies each curve to its own
 * channel. The channel count follows the colour space given to the constructor or to
 * SetColorSpace, and SetChannelCount resizes the curves to it. Forward and Inverse both go through
 * Apply: colours of a known space are normalized, each channel runs through its curve in the
 * chosen direction, and the result is denormalized back into the input's space. The text form is
 * one count character and a space, followed by the curves' texts joined end to end.
 */
#include "KrMath/KrColorLinearization.h"

#include "KrColor/KrColorSpace.h"
#include "KrCore/KrError.h"

#include <cstring>
#include <utility>

namespace
{
// The default attribute: key 1 holds "1".
const int32_t kDefaultAttributeKey = 1;
const char kDefaultAttributeValue[] = "1";

// The text form opens with one character counting the curves, from '0', and a space.
const char kCountBase = '0';
// The count character and the space that follows it.
const int32_t kCurveTextStart = 2;
// The most curves the count character can carry and still read back as a signed 8-bit value.
const int32_t kMaxTextCurves = 127 - kCountBase;
}

KrColorLinearization::KrColorLinearization(int32_t colorSpace) : colorSpace(colorSpace)
{
    SetChannelCount(KrColorSpaceChannels(colorSpace));
}

KrColorLinearization::~KrColorLinearization() = default;

int32_t KrColorLinearization::GetInputDimension() const
{
    return GetChannelCount();
}

int32_t KrColorLinearization::GetOutputDimension(int32_t) const
{
    return GetChannelCount();
}

int32_t KrColorLinearization::GetInputSpace() const
{
    return colorSpace;
}

int32_t KrColorLinearization::GetOutputSpace(int32_t) const
{
    return colorSpace;
}

KrVector KrColorLinearization::Transform(const KrVector& in) const
{
    return Forward(in);
}

void KrColorLinearization::InitAttributes()
{
    SetAttribute(kDefaultAttributeKey, kDefaultAttributeValue);
    KrVectorLinearization::InitAttributes();
}

void KrColorLinearization::Reset()
{
    InitAttributes();
    // The channel count stays as it is, and every curve becomes the identity.
    for (int32_t i = 0; i < curves.Size(); ++i)
        curves.At(i).SetIdentity();
}

bool KrColorLinearization::IsIdentity() const
{
    for (int32_t i = 0; i < curves.Size(); ++i)
    {
        if (!curves.At(i).IsIdentity())
            return false;
    }
    return true;
}

KrVector KrColorLinearization::Forward(const KrVector& in) const
{
    return Apply(in, &KrCurveLinearization::Forward);
}

KrVector KrColorLinearization::Inverse(const KrVector& in) const
{
    return Apply(in, &KrCurveLinearization::Inverse);
}

void KrColorLinearization::Invert()
{
    for (int32_t i = 0; i < curves.Size(); ++i)
        curves.At(i).Invert();
}

void KrColorLinearization::SetChannelCount(int32_t n)
{
    curves.SetSize(n);
}

int32_t KrColorLinearization::GetChannelCount() const
{
    return curves.Size();
}

KrString KrColorLinearization::ToText(const char* format) const
{
    const int32_t count = GetChannelCount();
    // The count is written as one character from '0'; with three curves the text starts "3 ".
    if (count > kMaxTextCurves)
        KR_RAISE(KrErrArgErr);
    KrString text;
    text.Append(static_cast<char>(kCountBase + count));
    text.Append(' ');
    for (int32_t i = 0; i < count; ++i)
        text.Append(curves.At(i).ToText(format));
    return text;
}

void KrColorLinearization::FromText(const KrString& text)
{
    if (text.IsEmpty())
    {
        SetChannelCount(0);
        return;
    }
    // The byte is read as signed, so a byte above 127 gives a negative n and is refused along with
    // '0' and below.
    const int32_t n = static_cast<signed char>(text.Text()[0]) - kCountBase;
    if (n < 1)
        KR_RAISE(KrErrArgErr);
    SetChannelCount(n);
    // A text shorter than its header gives empty segments.
    const int32_t rest = text.Length() - kCurveTextStart;
    // The body is split evenly, and any leftover characters are ignored. Example: a length of 32
    // with n = 3 gives rest 30 and segment 10, so the curves read from offsets 2, 12 and 22.
    const int32_t segment = rest > 0 ? rest / n : 0;
    for (int32_t i = 0; i < n; ++i)
        curves.At(i).FromText(text.Substring(kCurveTextStart + i * segment, segment));
}

void KrColorLinearization::Compose(const KrColorLinearization& outer)
{
    // outer.GetCurve(i) is read for each of this object's channels, so outer needs at least as
    // many curves. A count of 0 leaves each curve's Compose to pick its table size.
    for (int32_t i = 0; i < curves.Size(); ++i)
        curves.At(i).Compose(outer.GetCurve(i), 0);
}

void KrColorLinearization::SetColorSpace(int32_t signature)
{
    colorSpace = signature;
    SetChannelCount(KrColorSpaceChannels(signature));
}

KrCurveLinearization& KrColorLinearization::GetCurve(int32_t index)
{
    return curves.At(index);
}

const KrCurveLinearization& KrColorLinearization::GetCurve(int32_t index) const
{
    return curves.At(index);
}

KrVector KrColorLinearization::Apply(const KrVector& in, CurveDirection direction) const
{
    const int32_t space = in.GetType();
    const bool known = KrIsKnownColorSpace(space);
    // Only colours of a known space are normalized, and the same space is used to denormalize; any
    // other vector passes through as it is.
    KrVector r = known ? KrNormalizeColor(in) : in;
    double previousInput = 0.0;
    for (int32_t i = 0; i < curves.Size(); ++i)
    {
        double& value = r.At(i);
        const double input = value;
        // A grey through equal curves: the channel before has the answer already.
        const bool repeated = i > 0 && std::memcmp(&input, &previousInput, sizeof input) == 0 &&
                              curves.At(i).IsSameCurveAs(curves.At(i - 1));
        value = repeated ? r.Get(i - 1) : (curves.At(i).*direction)(input);
        previousInput = input;
    }
    return known ? KrDenormalizeColor(std::move(r), space) : r;
}
