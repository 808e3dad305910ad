/*
 * Streams RGB24 frames from a device reached through a device-host connection into a GStreamer
 * appsrc, and offers them to a DirectShow graph as a capture filter. Create opens the connection,
 * asks for the driver's RGB24 range at its own preferred size and rate, builds a bin around a live
 * appsrc, and hooks a HostLossReport to the connection's loss callback. The stream-config pin
 * reads and changes the format through GetFormat, SetFormat and GetStreamCaps, and each accepted
 * format is published to the appsrc as caps. The capture stream opens lazily at the graph's first
 * state change and closes in OnStop, while its registered frame buffers stay for the next start.
 */
#include "platform/dshow/virtual_camera_filter.h"

#include "platform/dshow/device_controls.h"
#include "platform/dshow/filter_graph_object.h"
#include "platform/dshow/stream_config_pin.h"
#include "platform/ks/devhost/video_range.h"
#include "platform/win32/last_error.h"

#include <gst/app/gstappsrc.h>

#include <cstring>
#include <optional>

namespace zv::dshow {

// Tells the graph that the device host is gone: a read error of the filter's source, which the
// graph turns into EC_DEVICE_LOST as for an unplugged camera. Told when the host goes (a filter in
// no graph tells nobody) and again at each start on the lost host.
class HostLossReport {
public:
    // Holds its own reference to the element, so a report made from the connection's loss callback
    // still posts to a live element.
    explicit HostLossReport(GstElement* source) : m_source(GST_ELEMENT(gst_object_ref(source))) {}

    void Report() const
    {
        GError* error = g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ, "The device is gone.");
        GstMessage* message = gst_message_new_error(GST_OBJECT(m_source.get()), error, "device host lost");
        // The message keeps its own copy of the error, so this one is freed here.
        g_error_free(error);
        gst_element_post_message(m_source.get(), message);
    }

private:
    GstRef<GstElement> m_source;
};

namespace {

// The number of frame buffers registered with the host, and the appsrc's queue limit, so the queue
// never holds more frames than there are buffers.
constexpr std::size_t kReadsInFlight = 3;

// A media type that carries a copy of the driver's video info header.
AM_MEDIA_TYPE* MediaTypeOf(const KS_VIDEOINFOHEADER& header)
{
    const BITMAPINFOHEADER& bitmap = header.bmiHeader;
    // The format block is overwritten with the driver's whole header, so the caller sees every
    // field the driver set, not only size and rate.
    AM_MEDIA_TYPE* type = CreateRgb24MediaType({bitmap.biWidth, bitmap.biHeight, header.AvgTimePerFrame});
    if (type == nullptr) return nullptr;
    std::memcpy(type->pbFormat, &header, sizeof header);
    type->lSampleSize = bitmap.biSizeImage;
    return type;
}

} // namespace

HRESULT VirtualCameraFilter::Create(const DeviceEntry& device, REFIID riid, void** ppv)
{
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    // Only a device with a path can be reached through the host.
    if (!device.devicePath) return E_NOTIMPL;
    if (!EnsureGstreamer()) return E_FAIL;
    // Kept if Open fails without setting its own code.
    DWORD error = ERROR_GEN_FAILURE;
    std::shared_ptr<devhost::HostConnection> connection = devhost::HostConnection::Open(*device.devicePath, &error);
    if (!connection) return HRESULT_FROM_WIN32(error);
    const std::optional<KS_DATARANGE_VIDEO> range = devhost::Rgb24VideoRange(*connection);
    if (!range) return VFW_E_NO_ACCEPTABLE_TYPES;
    const BITMAPINFOHEADER& preferred = range->VideoInfoHeader.bmiHeader;
    // The first format is the range's own preferred width, height and frame interval.
    const std::optional<KS_DATAFORMAT_VIDEOINFOHEADER> format = devhost::NegotiateRgb24Format(
        *connection, *range, preferred.biWidth, preferred.biHeight, range->VideoInfoHeader.AvgTimePerFrame);
    if (!format) return VFW_E_NO_ACCEPTABLE_TYPES;

    // Sinks the floating reference, so the GstRef owns the bin.
    GstRef<GstElement> bin(GST_ELEMENT(gst_object_ref_sink(gst_bin_new(nullptr))));
    GstRef<GstElement> appsrc = MakeElement("appsrc");
    if (!appsrc) return E_FAIL;
    // A camera: frames are stamped as they arrive, and a late consumer loses old frames, not new.
    g_object_set(appsrc.get(), "is-live", TRUE, "format", GST_FORMAT_TIME, "do-timestamp", TRUE, "max-buffers",
                 guint64{kReadsInFlight}, nullptr);
    gst_util_set_object_arg(G_OBJECT(appsrc.get()), "leaky-type", "downstream");
    gst_bin_add(GST_BIN(bin.get()), appsrc.get());
    // The bin's src pad is the appsrc's, so the bin works as a source element.
    if (!AddGhostPad(bin.get(), appsrc.get(), "src", "src")) return E_FAIL;

    auto loss = std::make_shared<HostLossReport>(appsrc.get());
    // The callback and the filter share one report: loss is posted the same way from the host's
    // callback and from a failed start.
    connection->OnLost([loss] { loss->Report(); });
    auto* filter = new VirtualCameraFilter(std::move(bin), appsrc.get(), std::move(connection), *range, *format,
                                           std::move(loss));
    return HandOutNewObject(filter, riid, ppv);
}

VirtualCameraFilter::VirtualCameraFilter(GstRef<GstElement> bin, GstElement* appsrc,
                                         std::shared_ptr<devhost::HostConnection> connection,
                                         const KS_DATARANGE_VIDEO& range, const KS_DATAFORMAT_VIDEOINFOHEADER& format,
                                         std::shared_ptr<HostLossReport> loss)
    : Filter(std::move(bin)), m_appsrc(appsrc), m_connection(std::move(connection)), m_loss(std::move(loss)),
      m_range(range), m_format(format)
{
    AddPin(std::make_unique<StreamConfigPin<VirtualCameraFilter>>(*this));
    // Caps are set before any start, so the appsrc knows the format from the first frame.
    ApplyCaps();
}

VirtualCameraFilter::~VirtualCameraFilter()
{
    // The stream is dropped first, while the connection, buffers and appsrc it was opened with are
    // still alive.
    m_stream.reset();
}

void VirtualCameraFilter::ApplyCaps()
{
    const VideoFormat format = CurrentFormat();
    // A capability whose minimum, maximum and default interval are all the current one, so
    // FrameRateFor can only pick that rate as a fraction.
    const VideoCapability capability{format.width, format.height, format.avgTimePerFrame, format.avgTimePerFrame,
                                     format.avgTimePerFrame, {}};
    const FrameRate rate = FrameRateFor(capability, format.avgTimePerFrame);
    CapsRef caps(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGR", "width", G_TYPE_INT,
                                     static_cast<int>(format.width), "height", G_TYPE_INT,
                                     static_cast<int>(format.height), "framerate", GST_TYPE_FRACTION, rate.numerator,
                                     rate.denominator, nullptr));
    // BGR is the byte order of an RGB24 DIB, blue first in each pixel.
    gst_app_src_set_caps(GST_APP_SRC(m_appsrc), caps.get());
}

VideoFormat VirtualCameraFilter::CurrentFormat() const
{
    const KS_VIDEOINFOHEADER& header = m_format.VideoInfoHeader;
    return {header.bmiHeader.biWidth, header.bmiHeader.biHeight, header.AvgTimePerFrame};
}

HRESULT VirtualCameraFilter::SetFormat(const AM_MEDIA_TYPE* pmt)
{
    if (pmt == nullptr) return E_POINTER;
    // Refused while the graph pauses or runs, and while a stream is still open; that stream lasts
    // until OnStop.
    if ((Graph() != nullptr && !Graph()->IsStopped()) || m_stream) return VFW_E_NOT_STOPPED;
    const std::optional<VideoFormat> wanted = VideoFormatOf(*pmt);
    if (!wanted || pmt->subtype != MEDIASUBTYPE_RGB24) return VFW_E_INVALIDMEDIATYPE;
    VIDEOINFOHEADER info;
    std::memcpy(&info, pmt->pbFormat, sizeof info);
    // Only uncompressed 24-bit pixels in the format block are taken.
    if (info.bmiHeader.biBitCount != 24 || info.bmiHeader.biCompression != BI_RGB) return VFW_E_INVALIDMEDIATYPE;
    // An interval of 0 asks for any rate and gets the range's default; for example, 333333 (in 100
    // ns units) is 30 frames a second.
    const REFERENCE_TIME interval =
        wanted->avgTimePerFrame != 0 ? wanted->avgTimePerFrame : m_range.VideoInfoHeader.AvgTimePerFrame;
    const std::optional<KS_DATAFORMAT_VIDEOINFOHEADER> format =
        devhost::NegotiateRgb24Format(*m_connection, m_range, wanted->width, wanted->height, interval);
    // On refusal the previous format and caps stay as they were.
    if (!format) return VFW_E_INVALIDMEDIATYPE;
    m_format = *format;
    ApplyCaps();
    return S_OK;
}

HRESULT VirtualCameraFilter::GetFormat(AM_MEDIA_TYPE** ppmt) const
{
    if (ppmt == nullptr) return E_POINTER;
    *ppmt = MediaTypeOf(m_format.VideoInfoHeader);
    return *ppmt ? S_OK : E_OUTOFMEMORY;
}

HRESULT VirtualCameraFilter::GetStreamCaps(int index, AM_MEDIA_TYPE** ppmt, BYTE* pSCC) const
{
    if (ppmt == nullptr || pSCC == nullptr) return E_POINTER;
    *ppmt = nullptr;
    // The device offers a single capability, index 0; later indices end the enumeration.
    if (index != 0) return S_FALSE;
    *ppmt = MediaTypeOf(m_range.VideoInfoHeader);
    if (*ppmt == nullptr) return E_OUTOFMEMORY;
    // The range's config caps are copied raw into the caller's buffer.
    std::memcpy(pSCC, &m_range.ConfigCaps, sizeof m_range.ConfigCaps);
    return S_OK;
}

void VirtualCameraFilter::OnGraphStateChanging(FILTER_STATE target)
{
    // The first change after a stop opens the stream; if opening fails, each later change tries
    // again.
    if (!m_stream) StartStream();
    if (!m_stream) return;
    const NTSTATUS status = target == State_Running ? m_stream->Run() : m_stream->Pause();
    // Failures are reported only when the host is gone; other Run or Pause failures are ignored.
    if (status != STATUS_SUCCESS && m_connection->IsLost()) m_loss->Report();
}

void VirtualCameraFilter::StartStream()
{
    const std::size_t bytes = m_format.VideoInfoHeader.bmiHeader.biSizeImage;
    // Buffers are reused when the image size is unchanged; for example, 640×480 RGB24 is 921600
    // bytes, and a change to another size reallocates all of them.
    if (m_buffers.empty() || m_buffers.front()->Size() != bytes) {
        ReleaseBuffers();
        for (std::size_t i = 0; i < kReadsInFlight; ++i) {
            std::unique_ptr<devhost::FrameBuffer> buffer = devhost::FrameBuffer::Create(bytes);
            // Any failure releases every buffer, so the set is all or nothing and an empty set
            // means no stream can open.
            if (!buffer || !m_connection->Register(*buffer)) {
                ReleaseBuffers();
                break;
            }
            m_buffers.push_back(std::move(buffer));
        }
    }
    // The reported status when no buffers could be set up.
    NTSTATUS status = STATUS_INSUFFICIENT_RESOURCES;
    if (!m_buffers.empty())
        m_stream = HostedCaptureStream::Open(*m_connection, m_format, m_clockless, m_buffers, m_appsrc, &status);
    if (m_stream) return;
    // A lost host is reported as a lost device, not as a busy one.
    if (m_connection->IsLost()) {
        m_loss->Report();
        return;
    }
    // Refused (every pin of the device taken, say): the graph aborts.
    GError* error = g_error_new(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_BUSY,
                                "The device refused a capture pin (status 0x%08X).", static_cast<unsigned>(status));
    GstMessage* message = gst_message_new_error(GST_OBJECT(m_appsrc), error, "capture pin refused");
    g_error_free(error);
    // Posted on the source element so the graph stops with this error.
    gst_element_post_message(m_appsrc, message);
}

void VirtualCameraFilter::ReleaseBuffers()
{
    // The host maps each registered buffer until it is handed back.
    for (const auto& buffer : m_buffers) m_connection->Unregister(*buffer);
    m_buffers.clear();
}

void VirtualCameraFilter::OnStop()
{
    // Only the stream closes; registered buffers stay for the next start of the same size.
    m_stream.reset();
}

} // namespace zv::dshow
