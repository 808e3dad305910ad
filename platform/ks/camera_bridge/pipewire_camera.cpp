/*
 * Publishes the virtual camera as a PipeWire video source node and feeds it frames. Impl holds the
 * context, core and stream together with their listeners; the Delivery state under a recursive
 * mutex is shared between the main loop, which sets it, and the data thread, which delivers with
 * it. Connect offers every format and size as EnumFormat entries; once a consumer picks one,
 * FormatSet records the format and its layout and asks for buffers of that size. The callable from
 * FrameSignal may be called from any thread: it wakes an event on the data loop, which triggers a
 * cycle in which Deliver converts the listener's frame into a dequeued buffer. Construction adds
 * that event source, and destruction disconnects before removing it and destroying the context.
 */
#include "platform/ks/camera_bridge/pipewire_camera.h"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/param/video/raw-utils.h>
#include <spa/pod/builder.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <utility>
#include <vector>

namespace zv::camerabridge {

namespace {

// The fallback return is reached only for a value outside the enum.
spa_video_format SpaFormatOf(PixelFormat format)
{
    switch (format) {
    case PixelFormat::YUY2: return SPA_VIDEO_FORMAT_YUY2;
    case PixelFormat::NV12: return SPA_VIDEO_FORMAT_NV12;
    case PixelFormat::I420: return SPA_VIDEO_FORMAT_I420;
    case PixelFormat::BGRA: return SPA_VIDEO_FORMAT_BGRA;
    case PixelFormat::BGR: return SPA_VIDEO_FORMAT_BGR;
    }
    return SPA_VIDEO_FORMAT_UNKNOWN;
}

// The reverse lookup searches only kOfferedFormats, so a negotiated format that was not offered
// yields nullopt, which FormatSet treats as no format.
std::optional<PixelFormat> PixelFormatOf(spa_video_format format)
{
    for (const PixelFormat offered : kOfferedFormats)
        if (SpaFormatOf(offered) == format) return offered;
    return std::nullopt;
}

std::uint64_t MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds scaled to nanoseconds plus the remainder: 2 s and 500 ns give 2'000'000'500.
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(now.tv_nsec);
}

}  // namespace

struct PipeWireCamera::Impl {
    Impl(pw_loop* pwLoop, Listener& owner) : loop(pwLoop), listener(owner) {}

    pw_loop* loop;
    Listener& listener;
    pw_context* context = nullptr;
    pw_loop* dataLoop = nullptr;
    spa_source* frameSignal = nullptr;  // on the data loop
    pw_core* core = nullptr;
    spa_hook coreListener{};
    pw_stream* stream = nullptr;
    spa_hook streamListener{};

    // What the data thread delivers with: set on this loop, read there. Recursive: a frame's signal
    // holds it while the cycle it starts delivers the frame.
    struct Delivery {
        pw_stream* stream = nullptr;  // null from the moment the stream begins to go
        bool streaming = false;
        std::optional<ChosenFormat> format;
        FrameLayout layout;
        std::uint64_t sequence = 0;
    };
    std::recursive_mutex deliveryMutex;
    Delivery delivery;

    // PipeWire passes negative errno values, so the sign is flipped for strerror.
    static void OnCoreError(void* data, std::uint32_t id, int, int result, const char* message)
    {
        auto* self = static_cast<Impl*>(data);
        // Errors of single objects are answers to one request; the core's own is the connection's.
        if (id != PW_ID_CORE) return;
        self->listener.ConnectionLost(std::string(message ? message : "") + " (" + std::strerror(-result) + ")");
    }

    static void OnStateChanged(void* data, pw_stream_state, pw_stream_state state, const char* error)
    {
        auto* self = static_cast<Impl*>(data);
        const bool streaming = state == PW_STREAM_STATE_STREAMING;
        bool changed;
        {
            std::lock_guard lock(self->deliveryMutex);
            // std::exchange returns the old flag, so the listener hears only real changes; it is
            // called after the lock is released.
            changed = std::exchange(self->delivery.streaming, streaming) != streaming;
        }
        if (changed) self->listener.StreamingChanged(streaming);
        // A failed node is reported as a lost connection after any streaming change has already
        // been announced.
        if (state == PW_STREAM_STATE_ERROR)
            self->listener.ConnectionLost(std::string("the node failed: ") + (error ? error : "no reason given"));
    }

    static void OnParamChanged(void* data, std::uint32_t id, const spa_pod* param)
    {
        auto* self = static_cast<Impl*>(data);
        if (id == SPA_PARAM_Format) self->FormatSet(param);
    }

    static void OnProcess(void* data) { static_cast<Impl*>(data)->Deliver(); }

    void FormatSet(const spa_pod* param)
    {
        std::optional<ChosenFormat> chosen;
        spa_video_info_raw info{};
        std::uint32_t mediaType = 0;
        std::uint32_t mediaSubtype = 0;
        // A null param, a non-raw or non-video format, or a format that was not offered all leave
        // `chosen` empty, and the listener then hears nullopt.
        if (param != nullptr && spa_format_parse(param, &mediaType, &mediaSubtype) >= 0 &&
            mediaType == SPA_MEDIA_TYPE_video && mediaSubtype == SPA_MEDIA_SUBTYPE_raw &&
            spa_format_video_raw_parse(param, &info) >= 0) {
            if (const std::optional<PixelFormat> format = PixelFormatOf(info.format))
                chosen = ChosenFormat{*format, {info.size.width, info.size.height}};
        }
        const FrameLayout chosenLayout = chosen ? LayoutOf(chosen->format, chosen->size.width, chosen->size.height) : FrameLayout{};
        {
            // Format and layout change together under the lock, so the data thread never converts
            // with one from a different negotiation.
            std::lock_guard lock(deliveryMutex);
            delivery.format = chosen;
            delivery.layout = chosenLayout;
        }
        if (!chosen) {
            listener.FormatChanged(std::nullopt);
            return;
        }
        // The two small objects fit easily in this stack buffer.
        std::uint8_t buffer[1024];
        spa_pod_builder builder;
        spa_pod_builder_init(&builder, buffer, sizeof buffer);
        const spa_pod* params[2];
        // Four buffers by default (two to eight allowed), each with one block sized for the whole
        // picture; a 640x480 YUY2 picture, at two bytes per pixel, gives a stride of 1280 and
        // 614400 bytes. Memory may be a plain pointer or a memfd.
        params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers,
            SPA_PARAM_BUFFERS_buffers, SPA_POD_CHOICE_RANGE_Int(4, 2, 8),
            SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1),
            SPA_PARAM_BUFFERS_size, SPA_POD_Int(static_cast<int>(chosenLayout.bytes)),
            SPA_PARAM_BUFFERS_stride, SPA_POD_Int(static_cast<int>(chosenLayout.stride[0])),
            SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))));
        // A header meta area is requested so that Deliver can stamp pts and seq.
        params[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta,
            SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header),
            SPA_PARAM_META_size, SPA_POD_Int(static_cast<int>(sizeof(spa_meta_header)))));
        pw_stream_update_params(stream, params, 2);
        listener.FormatChanged(chosen);
    }

    // A frame of the device waits (on the data thread): a cycle of the graph delivers it now.
    static void OnFrameSignal(void* data, std::uint64_t)
    {
        auto* self = static_cast<Impl*>(data);
        std::lock_guard lock(self->deliveryMutex);
        const Delivery& delivery = self->delivery;
        // Without a stream, streaming state or format the signal is dropped, and no cycle is
        // started.
        if (delivery.stream != nullptr && delivery.streaming && delivery.format) pw_stream_trigger_process(delivery.stream);
    }

    // One cycle of the graph, on the data thread: the waiting frame converted into a buffer of the
    // consumers'. Nothing waits when the graph runs a cycle of its own.
    void Deliver()
    {
        std::lock_guard lock(deliveryMutex);
        // With no negotiated format there is no layout to convert into, so the cycle delivers
        // nothing.
        if (delivery.stream == nullptr || !delivery.format) return;
        const ChosenFormat format = *delivery.format;
        const FrameLayout& layout = delivery.layout;
        listener.UseFrame([&](const std::uint8_t* frame, std::size_t stride) {
            pw_buffer* buffer = pw_stream_dequeue_buffer(delivery.stream);
            // Every buffer is with the consumers: this frame is dropped, the next one goes.
            if (buffer == nullptr) return;
            spa_buffer* spa = buffer->buffer;
            spa_data& data = spa->datas[0];
            // An unmapped or undersized buffer still goes out, with an empty chunk.
            if (data.data != nullptr && data.maxsize >= layout.bytes) {
                ConvertFrame(format.format, frame, stride, format.size.width, format.size.height,
                             static_cast<std::uint8_t*>(data.data), layout);
                data.chunk->offset = 0;
                data.chunk->size = layout.bytes;
                data.chunk->stride = static_cast<std::int32_t>(layout.stride[0]);
            } else {
                data.chunk->size = 0;
            }
            auto* header =
                static_cast<spa_meta_header*>(spa_buffer_find_meta_data(spa, SPA_META_Header, sizeof(spa_meta_header)));
            if (header != nullptr) {
                // The timestamp is the delivery time on CLOCK_MONOTONIC, not the moment of
                // capture.
                header->pts = static_cast<std::int64_t>(MonotonicNanoseconds());
                header->flags = 0;
                // The sequence counts every queued buffer, empty ones included, and restarts at 0
                // whenever the delivery state is reset.
                header->seq = delivery.sequence++;
                header->dts_offset = 0;
            }
            pw_stream_queue_buffer(delivery.stream, buffer);
        });
    }

    // Sources of the data loop are added and removed on its own thread.
    static int AddFrameSignal(spa_loop*, bool, std::uint32_t, const void*, std::size_t, void* data)
    {
        auto* self = static_cast<Impl*>(data);
        // This runs on the data thread through a blocking invoke, so frameSignal is set before the
        // constructor returns.
        self->frameSignal = pw_loop_add_event(self->dataLoop, &OnFrameSignal, self);
        return 0;
    }
    static int RemoveFrameSignal(spa_loop*, bool, std::uint32_t, const void*, std::size_t, void* data)
    {
        auto* self = static_cast<Impl*>(data);
        pw_loop_destroy_source(self->dataLoop, self->frameSignal);
        self->frameSignal = nullptr;
        return 0;
    }

    static const pw_core_events& CoreEvents()
    {
        // The tables are built once, with only these events set and the rest left null.
        static const pw_core_events events = [] {
            pw_core_events table{};
            table.version = PW_VERSION_CORE_EVENTS;
            table.error = &OnCoreError;
            return table;
        }();
        return events;
    }

    static const pw_stream_events& StreamEvents()
    {
        static const pw_stream_events events = [] {
            pw_stream_events table{};
            table.version = PW_VERSION_STREAM_EVENTS;
            table.state_changed = &OnStateChanged;
            table.param_changed = &OnParamChanged;
            table.process = &OnProcess;
            return table;
        }();
        return events;
    }

    // One EnumFormat entry per format and size.
    std::vector<const spa_pod*> EnumFormats(spa_pod_builder& builder, const CameraOffer& offer) const
    {
        std::vector<const spa_pod*> params;
        // Every entry carries the same fixed rate.
        spa_fraction rate{offer.rate.numerator, offer.rate.denominator};
        for (const PixelFormat format : kOfferedFormats) {
            for (const CameraSize& size : offer.sizes) {
                spa_rectangle rectangle{size.width, size.height};
                // The number of entries is the product of formats and sizes: three sizes give
                // three entries per offered format.
                params.push_back(static_cast<const spa_pod*>(spa_pod_builder_add_object(
                    &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat,
                    SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
                    SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
                    SPA_FORMAT_VIDEO_format, SPA_POD_Id(SpaFormatOf(format)),
                    SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&rectangle),
                    SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate))));
            }
        }
        return params;
    }
};

PipeWireCamera::PipeWireCamera(pw_loop* loop, Listener& listener) : m_impl(std::make_unique<Impl>(loop, listener))
{
    Impl& impl = *m_impl;
    // If the context fails, it stays null, and Connect reports the failure.
    impl.context = pw_context_new(loop, nullptr, 0);
    if (impl.context == nullptr) return;
    impl.dataLoop = pw_data_loop_get_loop(pw_context_get_data_loop(impl.context));
    // The blocking invoke keeps `impl` alive for the call and adds the source on the data thread.
    pw_loop_invoke(impl.dataLoop, &Impl::AddFrameSignal, 0, nullptr, 0, true, &impl);
}

PipeWireCamera::~PipeWireCamera()
{
    // The stream goes first, so no cycle can reach the frame signal after it is removed.
    Disconnect();
    Impl& impl = *m_impl;
    if (impl.frameSignal != nullptr) pw_loop_invoke(impl.dataLoop, &Impl::RemoveFrameSignal, 0, nullptr, 0, true, &impl);
    if (impl.context != nullptr) pw_context_destroy(impl.context);
}

std::function<void()> PipeWireCamera::FrameSignal() const
{
    // Writing the event's counter is safe from any thread.
    return [loop = m_impl->dataLoop, signal = m_impl->frameSignal] {
        if (signal != nullptr) pw_loop_signal_event(loop, signal);
    };
}

bool PipeWireCamera::Connect(const NodeIdentity& identity, const CameraOffer& offer, std::string* why)
{
    // Reconnecting always tears down the previous stream and core first.
    Disconnect();
    Impl& impl = *m_impl;
    if (impl.context == nullptr || impl.frameSignal == nullptr) {
        *why = std::string("cannot make a PipeWire context: ") + std::strerror(errno);
        return false;
    }
    impl.core = pw_context_connect(impl.context, nullptr, 0);
    if (impl.core == nullptr) {
        *why = std::strerror(errno);
        return false;
    }
    pw_core_add_listener(impl.core, &impl.coreListener, &Impl::CoreEvents(), &impl);

    // PW_KEY_NODE_DRIVER together with PW_STREAM_FLAG_DRIVER lets this node drive its own graph
    // cycles, which OnFrameSignal triggers. pw_stream_new takes ownership of the properties.
    pw_properties* properties = pw_properties_new(
        PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_MEDIA_ROLE, "Camera",
        PW_KEY_MEDIA_CLASS, "Video/Source", PW_KEY_NODE_NAME, identity.name.c_str(),
        PW_KEY_NODE_DESCRIPTION, identity.description.c_str(), PW_KEY_NODE_DRIVER, "true", nullptr);
    impl.stream = pw_stream_new(impl.core, identity.description.c_str(), properties);
    if (impl.stream == nullptr) {
        *why = std::string("cannot make a stream: ") + std::strerror(errno);
        Disconnect();
        return false;
    }
    pw_stream_add_listener(impl.stream, &impl.streamListener, &Impl::StreamEvents(), &impl);
    {
        std::lock_guard lock(impl.deliveryMutex);
        // The reset clears the sequence, the streaming flag and the format before the new stream
        // is recorded.
        impl.delivery = {};
        impl.delivery.stream = impl.stream;
    }

    // Room for the builder grows by 256 bytes for each format-and-size entry on top of a 4096-byte
    // base.
    std::vector<std::uint8_t> buffer(4096 + 256 * offer.sizes.size() * std::size(kOfferedFormats));
    spa_pod_builder builder;
    spa_pod_builder_init(&builder, buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    std::vector<const spa_pod*> params = impl.EnumFormats(builder, offer);
    // MAP_BUFFERS makes data.data a usable pointer, and RT_PROCESS runs OnProcess on the data
    // thread, where Deliver expects to run.
    const int result = pw_stream_connect(impl.stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                                         static_cast<pw_stream_flags>(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS |
                                                                     PW_STREAM_FLAG_RT_PROCESS),
                                         params.data(), static_cast<std::uint32_t>(params.size()));
    if (result < 0) {
        *why = std::string("cannot publish the node: ") + std::strerror(-result);
        Disconnect();
        return false;
    }
    return true;
}

void PipeWireCamera::Disconnect()
{
    Impl& impl = *m_impl;
    Impl::Delivery was;
    {
        // The data thread lets go of the stream before it goes; its destruction waits on that thread.
        std::lock_guard lock(impl.deliveryMutex);
        // The stream is nulled under the lock before it is destroyed, so a Deliver or
        // OnFrameSignal on the data thread never touches a destroyed stream.
        was = std::exchange(impl.delivery, {});
    }
    if (impl.stream != nullptr) {
        spa_hook_remove(&impl.streamListener);
        pw_stream_destroy(impl.stream);
        impl.stream = nullptr;
    }
    if (impl.core != nullptr) {
        spa_hook_remove(&impl.coreListener);
        pw_core_disconnect(impl.core);
        impl.core = nullptr;
    }
    // The listener hears the teardown only for state that was actually set, and only after the
    // objects are gone.
    if (was.format) impl.listener.FormatChanged(std::nullopt);
    if (was.streaming) impl.listener.StreamingChanged(false);
}

// True only between a successful pw_stream_new in Connect and the next Disconnect, because failed
// connects disconnect again.
bool PipeWireCamera::Connected() const { return m_impl->stream != nullptr; }

}  // namespace zv::camerabridge
