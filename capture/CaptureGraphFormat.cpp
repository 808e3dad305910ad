/*
 * Reads and changes the capture pin's format through m_pStreamConfig: the frame size, the frame
 * rate and the size range found in the stream capabilities. Each change copies the current format
 * with UsableFormat, edits its VIDEOINFOHEADER, hands it back through SetStreamFormat and frees
 * the copy with FreeMediaType. Only when the device accepts the new size is m_VideoGrabber told
 * it, so frames keep being read with a size the device actually delivers. SelectLargestSize and
 * SetFrameRate stop the graph around the change and run it again only when m_nState is 2.
 */
#include "capture/CaptureGraph.h"

#include "platform/win32/com.h"

namespace {

// REFERENCE_TIME counts 100 ns units, so 30 frames a second is an AvgTimePerFrame of 10,000,000 /
// 30 = 333,333.
constexpr REFERENCE_TIME kUnitsPerSecond = 10'000'000;

// Only valid after UsableFormat has checked the format type and that cbFormat holds a whole
// VIDEOINFOHEADER.
VIDEOINFOHEADER* VideoInfoOf(AM_MEDIA_TYPE* pmt)
{
    return reinterpret_cast<VIDEOINFOHEADER*>(pmt->pbFormat);
}

} // namespace

// For media types handed out by the task allocator (GetFormat, GetStreamCaps): frees the format
// block, releases pUnk, then frees the structure itself; a null pointer does nothing.
void CCaptureGraph::FreeMediaType(AM_MEDIA_TYPE* pmt)
{
    if (pmt == nullptr) return;
    if (pmt->cbFormat != 0) CoTaskMemFree(pmt->pbFormat);
    if (pmt->pUnk != nullptr) pmt->pUnk->Release();
    CoTaskMemFree(pmt);
}

namespace {

// The capture pin's current format when it is a usable video format; the caller frees it.
AM_MEDIA_TYPE* UsableFormat(IAMStreamConfig* pStreamConfig)
{
    if (pStreamConfig == nullptr) return nullptr;
    AM_MEDIA_TYPE* pmt = nullptr;
    if (FAILED(pStreamConfig->GetFormat(&pmt)) || pmt == nullptr) return nullptr;
    // Any type that is not video, not FORMAT_VideoInfo, or has a format block too small is freed
    // and refused, so VideoInfoOf never reads past the block.
    if (pmt->majortype != MEDIATYPE_Video || pmt->formattype != FORMAT_VideoInfo || pmt->pbFormat == nullptr ||
        pmt->cbFormat < sizeof(VIDEOINFOHEADER)) {
        CCaptureGraph::FreeMediaType(pmt);
        return nullptr;
    }
    return pmt;
}

} // namespace

HRESULT CCaptureGraph::SetStreamFormat(AM_MEDIA_TYPE* pmt)
{
    if (pmt == nullptr) return E_POINTER;
    if (m_pStreamConfig == nullptr) return E_UNEXPECTED;
    const HRESULT hr = m_pStreamConfig->SetFormat(pmt);
    // Any success code, S_FALSE included, is reported as S_OK.
    return FAILED(hr) ? hr : S_OK;
}

int CCaptureGraph::ApplyRequestedSize()
{
    AM_MEDIA_TYPE* pmt = UsableFormat(m_pStreamConfig);
    if (pmt == nullptr) return 1;
    int result = 0;
    BITMAPINFOHEADER& header = VideoInfoOf(pmt)->bmiHeader;
    // When the device already has the requested size nothing is sent and the result is 0; the bit
    // depth is forced to 24 only alongside a size change.
    if (header.biWidth != m_nReqWidth || header.biHeight != m_nReqHeight) {
        header.biWidth = m_nReqWidth;
        header.biHeight = m_nReqHeight;
        header.biBitCount = 24;
        // The frame size follows the device only when the device took the new size.
        if (FAILED(SetStreamFormat(pmt)))
            result = 1;
        else
            m_VideoGrabber.SetFrameSize(m_nReqWidth, m_nReqHeight);
    }
    FreeMediaType(pmt);
    return result;
}

HRESULT CCaptureGraph::ScanStreamCaps()
{
    if (m_pStreamConfig == nullptr) return E_UNEXPECTED;
    int count = 0;
    int size = 0;
    HRESULT hr = m_pStreamConfig->GetNumberOfCapabilities(&count, &size);
    if (FAILED(hr)) return hr;
    // GetStreamCaps writes size bytes into caps, so any size other than that of
    // VIDEO_STREAM_CONFIG_CAPS is refused before a capability is read.
    if (size != sizeof(VIDEO_STREAM_CONFIG_CAPS)) return E_FAIL;
    for (int i = 0; i < count; ++i) {
        VIDEO_STREAM_CONFIG_CAPS caps{};
        AM_MEDIA_TYPE* pmt = nullptr;
        if (m_pStreamConfig->GetStreamCaps(i, &pmt, reinterpret_cast<BYTE*>(&caps)) != S_OK) continue;
        // Widths decide; the heights come along.
        if (caps.MinCroppingSize.cx < m_sizeMin.cx) m_sizeMin = caps.MinCroppingSize;
        // Example: from the start value 160x120, a capability whose MaxCroppingSize is 1280x720
        // makes m_sizeMax 1280x720; one of 640x480 afterwards leaves it unchanged.
        if (caps.MaxCroppingSize.cx > m_sizeMax.cx) m_sizeMax = caps.MaxCroppingSize;
        FreeMediaType(pmt);
    }
    return S_OK;
}

int CCaptureGraph::SelectLargestSize()
{
    // The starting values are inverted on purpose, a small maximum and a large minimum, so that
    // any capability's widths replace them; with no usable capability the maximum stays 160x120
    // and that size is set.
    m_sizeMax = {160, 120};
    m_sizeMin = {640, 480};
    // Its result is ignored: a failed scan leaves the start values above.
    ScanStreamCaps();
    AM_MEDIA_TYPE* pmt = UsableFormat(m_pStreamConfig);
    if (pmt == nullptr) return 1;
    BITMAPINFOHEADER& header = VideoInfoOf(pmt)->bmiHeader;
    header.biWidth = m_sizeMax.cx;
    header.biHeight = m_sizeMax.cy;
    header.biBitCount = 24;
    // The graph is stopped before the format changes, so no frame streams while the size is being
    // switched.
    if (m_pMediaControl != nullptr) m_pMediaControl->Stop();
    const HRESULT hr = SetStreamFormat(pmt);
    // Frames of the new size must not be read with the old one.
    if (SUCCEEDED(hr)) m_VideoGrabber.SetFrameSize(m_sizeMax.cx, m_sizeMax.cy);
    // Only a running graph (state 2) runs again; a paused one is left stopped.
    if (m_pMediaControl != nullptr && m_nState == 2) m_pMediaControl->Run();
    FreeMediaType(pmt);
    return FAILED(hr) ? 1 : 0;
}

int CCaptureGraph::SetFrameRate()
{
    // A rate of 0 would divide by zero below, so it becomes 15.
    if (m_nFps == 0) m_nFps = 15;
    AM_MEDIA_TYPE* pmt = UsableFormat(m_pStreamConfig);
    if (pmt == nullptr) return 1;
    // Example: 30 gives 333,333; 7 gives 1,428,571.
    VideoInfoOf(pmt)->AvgTimePerFrame = kUnitsPerSecond / m_nFps;
    // A running graph runs again afterwards; a paused one stays stopped.
    if (m_pMediaControl != nullptr) m_pMediaControl->Stop();
    const HRESULT hr = SetStreamFormat(pmt);
    if (m_pMediaControl != nullptr && m_nState == 2) m_pMediaControl->Run();
    FreeMediaType(pmt);
    if (FAILED(hr)) return 1;
    // Reads back the rate the device took: with no graph (state 0) m_nFps stays as it is;
    // otherwise 333,333 gives 10,000,000 / 333,333 = 30 after integer division, and 0 when the
    // format cannot be read.
    m_nFps = GetFrameRate();
    return 0;
}

int CCaptureGraph::GetFileFrameRate()
{
    if (m_pGrabber == nullptr) return 0;
    AM_MEDIA_TYPE mt{};
    // GetConnectedMediaType fills the stack structure, so only its format block and pUnk are freed
    // below, never mt itself.
    if (FAILED(m_pGrabber->GetConnectedMediaType(&mt))) return 0;
    REFERENCE_TIME interval = 0;
    if (mt.formattype == FORMAT_VideoInfo && mt.pbFormat != nullptr && mt.cbFormat >= sizeof(VIDEOINFOHEADER))
        interval = reinterpret_cast<const VIDEOINFOHEADER*>(mt.pbFormat)->AvgTimePerFrame;
    CoTaskMemFree(mt.pbFormat);
    if (mt.pUnk != nullptr) mt.pUnk->Release();
    // A non-positive interval gives 0; otherwise integer division truncates, so 417,083 gives 23,
    // not 24.
    return interval <= 0 ? 0 : static_cast<int>(kUnitsPerSecond / interval);
}

int CCaptureGraph::GetFrameRate()
{
    // With no graph built there is no format to read, so the stored request is returned.
    if (m_nState == 0) return m_nFps;
    AM_MEDIA_TYPE* pmt = UsableFormat(m_pStreamConfig);
    if (pmt == nullptr) return 0;
    const REFERENCE_TIME interval = VideoInfoOf(pmt)->AvgTimePerFrame;
    FreeMediaType(pmt);
    return interval == 0 ? 0 : static_cast<int>(kUnitsPerSecond / interval);
}
