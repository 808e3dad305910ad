/*
 * Receives a screen cast's PipeWire stream on PipeWire's own thread loop and lets a reader copy
 * its newest frame on any other thread. Connect builds the loop, context, core, registry and
 * stream, and asks for raw video in four 32-bit layouts. The stream callbacks record the agreed
 * format, keep one dequeued buffer and requeue every other, and store the first failure. The
 * callbacks, FrameSize, CopyNewest and Failure all share `format`, `held`, `heldFormat` and
 * `failure` under one mutex. Because that mutex is held for a whole copy, the held buffer can be
 * neither replaced nor removed in the middle of one.
 */
#include "platform/user/gtk/pipewire_screen_stream.h"

#include "platform/user/gtk/screen_frame_copy.h"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace zv::user::gtk {
namespace {

// The layouts the screen context takes without help; anything else the producer must convert.
constexpr spa_video_format kTakenFormats[] = {SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA, SPA_VIDEO_FORMAT_RGBx,
                                              SPA_VIDEO_FORMAT_RGBA};

// The layouts whose bytes start with red. The other accepted layouts start with blue.
bool RedFirst(spa_video_format format)
{
    return format == SPA_VIDEO_FORMAT_RGBx || format == SPA_VIDEO_FORMAT_RGBA;
}

// A frame's size and byte order, as parsed from the last format param.
struct Format {
    int width = 0;
    int height = 0;
    bool redFirst = false;
};

} // namespace

// PipeWire objects owned by the stream, plus the state the loop thread shares with readers.
// Callbacks receive this object as their `data` pointer.
struct PipeWireScreenStream::Impl {
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_stream* stream = nullptr;
    pw_registry* registry = nullptr;
    // The producer's node id. The registry watches for it to go away.
    std::uint32_t node = 0;
    spa_hook coreListener{};
    spa_hook streamListener{};
    spa_hook registryListener{};

    // Guards what follows: PipeWire's thread swaps the newest buffer in while a reader copies.
    mutable std::mutex mutex;
    Format format;           // the one agreed last
    pw_buffer* held = nullptr; // the newest frame, kept from the producer until a newer one comes
    Format heldFormat;
    std::string failure;

    // The stream, registry proxy and core are torn down under the loop lock, so no callback runs
    // during teardown. The thread is stopped before the context and loop it runs are destroyed.
    // Any pointer may be null after a failed Connect.
    ~Impl()
    {
        if (loop)
            pw_thread_loop_lock(loop);
        if (stream) {
            pw_stream_disconnect(stream);
            pw_stream_destroy(stream);
        }
        if (registry) {
            spa_hook_remove(&registryListener);
            pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
        }
        if (core)
            pw_core_disconnect(core);
        if (loop) {
            pw_thread_loop_unlock(loop);
            pw_thread_loop_stop(loop);
        }
        if (context)
            pw_context_destroy(context);
        if (loop)
            pw_thread_loop_destroy(loop);
    }

    // Only the first reason is kept, so a later echo such as the stream going unconnected does not
    // overwrite the cause.
    void Fail(std::string reason)
    {
        std::lock_guard lock(mutex);
        if (failure.empty())
            failure = std::move(reason);
    }

    static void OnCoreError(void* data, std::uint32_t id, int, int result, const char* message)
    {
        // Only errors on the core object itself end the cast; errors on other proxies are ignored.
        // `result` is a negative errno, hence the negation.
        if (id != PW_ID_CORE)
            return;
        static_cast<Impl*>(data)->Fail(std::string("PipeWire failed: ") + (message ? message : "") + " (" +
                                       std::strerror(-result) + ")");
    }

    // The producer's node going away ends the cast (its user stopped sharing, the desktop's
    // side stopped); the stream itself only pauses then.
    static void OnGlobalRemoved(void* data, std::uint32_t id)
    {
        auto* self = static_cast<Impl*>(data);
        if (id == self->node)
            self->Fail("the screen cast ended");
    }

    // Built once on first use; global_remove is the only event handled.
    static const pw_registry_events& RegistryEvents()
    {
        static const pw_registry_events events = [] {
            pw_registry_events table{};
            table.version = PW_VERSION_REGISTRY_EVENTS;
            table.global_remove = &OnGlobalRemoved;
            return table;
        }();
        return events;
    }

    static void OnStateChanged(void* data, pw_stream_state, pw_stream_state state, const char* error)
    {
        auto* self = static_cast<Impl*>(data);
        if (state == PW_STREAM_STATE_ERROR) {
            self->Fail(std::string("the screen cast failed: ") + (error ? error : "no reason given"));
        } else if (state == PW_STREAM_STATE_UNCONNECTED) {
            // Any move to the unconnected state is treated as the end of the cast.
            self->Fail("the screen cast ended");
        }
    }

    // Runs on the loop thread whenever the producer settles on a format, and again when it
    // changes. Only a raw video format is taken; anything else leaves the previous format in
    // place.
    static void OnParamChanged(void* data, std::uint32_t id, const spa_pod* param)
    {
        auto* self = static_cast<Impl*>(data);
        if (id != SPA_PARAM_Format || param == nullptr)
            return;
        spa_video_info_raw info{};
        std::uint32_t mediaType = 0;
        std::uint32_t mediaSubtype = 0;
        if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 || mediaType != SPA_MEDIA_TYPE_video ||
            mediaSubtype != SPA_MEDIA_SUBTYPE_raw || spa_format_video_raw_parse(param, &info) < 0)
            return;
        {
            std::lock_guard lock(self->mutex);
            // Later frames take this size and order in OnProcess. A frame already held keeps its
            // own `heldFormat`.
            self->format = Format{static_cast<int>(info.size.width), static_cast<int>(info.size.height), RedFirst(info.format)};
        }
        // The buffers param is built in this stack buffer and passed to PipeWire before the
        // function returns.
        std::uint8_t buffer[256];
        spa_pod_builder builder;
        spa_pod_builder_init(&builder, buffer, sizeof buffer);
        // Memory the producer maps for us: no GPU buffers, which a copy by the CPU could not read.
        // One buffer stays with us (the newest frame), so the producer needs more than two.
        const spa_pod* params[1] = {static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers,
            SPA_PARAM_BUFFERS_buffers, SPA_POD_CHOICE_RANGE_Int(4, 3, 16),
            SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))))};
        pw_stream_update_params(self->stream, params, 1);
    }

    // The buffer is about to be freed, so `held` must not point at it. Taking the mutex makes
    // removal wait for any copy in progress.
    static void OnRemoveBuffer(void* data, pw_buffer* buffer)
    {
        auto* self = static_cast<Impl*>(data);
        std::lock_guard lock(self->mutex);
        if (self->held == buffer)
            self->held = nullptr;
    }

    // PipeWire's thread: the newest frame is kept, every older one goes back to the producer.
    static void OnProcess(void* data)
    {
        auto* self = static_cast<Impl*>(data);
        pw_buffer* newest = nullptr;
        // Drains every queued buffer and keeps only the last. For example, with A, B and C queued,
        // A and B go back and C is kept.
        while (pw_buffer* buffer = pw_stream_dequeue_buffer(self->stream)) {
            if (newest)
                pw_stream_queue_buffer(self->stream, newest);
            newest = buffer;
        }
        if (!newest)
            return;
        const spa_data& plane = newest->buffer->datas[0];
        if (plane.data == nullptr || plane.chunk == nullptr || plane.chunk->size == 0) {
            pw_stream_queue_buffer(self->stream, newest); // a frame with no picture: the last one stays
            return;
        }
        pw_buffer* older = nullptr;
        {
            std::lock_guard lock(self->mutex);
            older = self->held;
            self->held = newest;
            // The format is stored with the buffer so a reader interprets the bytes with the
            // format they arrived in, even if the format changes later.
            self->heldFormat = self->format;
        }
        // The previous frame goes back to the producer only once the reader can no longer reach
        // it.
        if (older)
            pw_stream_queue_buffer(self->stream, older);
    }

    static const pw_core_events& CoreEvents()
    {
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
            table.remove_buffer = &OnRemoveBuffer;
            table.process = &OnProcess;
            return table;
        }();
        return events;
    }

    // Any size and rate the producer has, in the layouts we read.
    static const spa_pod* AcceptedFormats(spa_pod_builder& builder)
    {
        spa_pod_frame frame;
        spa_pod_builder_push_object(&builder, &frame, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
        spa_pod_builder_add(&builder, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video), 0);
        spa_pod_builder_add(&builder, SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), 0);
        spa_pod_builder_prop(&builder, SPA_FORMAT_VIDEO_format, 0);
        spa_pod_frame choice;
        spa_pod_builder_push_choice(&builder, &choice, SPA_CHOICE_Enum, 0);
        // An enum choice's first value is its default, and the alternatives follow. So the first
        // layout appears twice: once as default, once in the list.
        spa_pod_builder_id(&builder, kTakenFormats[0]); // the default
        for (const spa_video_format format : kTakenFormats)
            spa_pod_builder_id(&builder, format);
        spa_pod_builder_pop(&builder, &choice);
        // Size may be anything from 1x1 to 16384x16384 and rate anything from 0 to 1000 per
        // second. The 1920x1080 and 30 values are only the defaults of those ranges.
        const spa_rectangle size{1920, 1080};
        const spa_rectangle smallest{1, 1};
        const spa_rectangle largest{16384, 16384};
        const spa_fraction rate{30, 1};
        const spa_fraction slowest{0, 1};
        const spa_fraction fastest{1000, 1};
        spa_pod_builder_add(&builder, SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&size, &smallest, &largest), 0);
        spa_pod_builder_add(&builder, SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&rate, &slowest, &fastest),
                            0);
        return static_cast<const spa_pod*>(spa_pod_builder_pop(&builder, &frame));
    }
};

std::unique_ptr<PipeWireScreenStream> PipeWireScreenStream::Connect(int remote, std::uint32_t node, std::string& error)
{
    // pw_init runs once per process, however many streams are connected.
    static std::once_flag initialised;
    std::call_once(initialised, [] { pw_init(nullptr, nullptr); });

    // On every early return below, `impl` is destroyed, and its destructor releases whatever was
    // already made.
    auto impl = std::make_unique<Impl>();
    impl->loop = pw_thread_loop_new("zv-screen-cast", nullptr);
    impl->context = impl->loop ? pw_context_new(pw_thread_loop_get_loop(impl->loop), nullptr, 0) : nullptr;
    if (!impl->context || pw_thread_loop_start(impl->loop) < 0) {
        // Nothing else takes `remote` on this path, so it is closed here.
        close(remote);
        error = "PipeWire cannot be started in this program";
        return nullptr;
    }
    pw_thread_loop_lock(impl->loop);
    impl->core = pw_context_connect_fd(impl->context, remote, nullptr, 0);
    if (!impl->core) {
        error = std::string("no connection to the screen cast's PipeWire: ") + std::strerror(errno);
        // The loop lock is released before returning, because `impl`'s destructor locks and stops
        // the loop itself.
        pw_thread_loop_unlock(impl->loop);
        return nullptr;
    }
    pw_core_add_listener(impl->core, &impl->coreListener, &Impl::CoreEvents(), impl.get());
    impl->node = node;
    // Without a registry the stream still runs; only the node's removal goes unnoticed.
    impl->registry = pw_core_get_registry(impl->core, PW_VERSION_REGISTRY, 0);
    if (impl->registry)
        pw_registry_add_listener(impl->registry, &impl->registryListener, &Impl::RegistryEvents(), impl.get());
    impl->stream = pw_stream_new(impl->core, "Zelvante desktop",
                                 pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                                   PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    // The value reported if the stream could not be created.
    int result = -ENOMEM;
    if (impl->stream) {
        pw_stream_add_listener(impl->stream, &impl->streamListener, &Impl::StreamEvents(), impl.get());
        std::uint8_t buffer[1024];
        spa_pod_builder builder;
        spa_pod_builder_init(&builder, buffer, sizeof buffer);
        const spa_pod* params[1] = {Impl::AcceptedFormats(builder)};
        // MAP_BUFFERS has PipeWire map fd-backed memory, so `data` in each plane can be read
        // directly. The stream connects to `node` as input.
        result = pw_stream_connect(impl->stream, PW_DIRECTION_INPUT, node,
                                   static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS),
                                   params, 1);
    }
    pw_thread_loop_unlock(impl->loop);
    if (result < 0) {
        error = std::string("the screen cast's stream cannot be opened: ") + std::strerror(-result);
        return nullptr;
    }
    return std::unique_ptr<PipeWireScreenStream>(new PipeWireScreenStream(std::move(impl)));
}

PipeWireScreenStream::PipeWireScreenStream(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

PipeWireScreenStream::~PipeWireScreenStream() = default;

// Reports the held frame's size, not the last agreed format. The two differ while a format change
// has not yet produced a frame.
SIZE PipeWireScreenStream::FrameSize() const
{
    std::lock_guard lock(m_impl->mutex);
    if (!m_impl->held)
        return SIZE{0, 0};
    return SIZE{m_impl->heldFormat.width, m_impl->heldFormat.height};
}

// The mutex is held for the whole copy, so OnProcess cannot requeue the buffer and OnRemoveBuffer
// cannot drop it midway.
bool PipeWireScreenStream::CopyNewest(gdi::Surface& surface, const RECT& area)
{
    std::lock_guard lock(m_impl->mutex);
    if (!m_impl->held)
        return false;
    const spa_data& plane = m_impl->held->buffer->datas[0];
    const Format& format = m_impl->heldFormat;
    ScreenFrameView frame;
    frame.width = format.width;
    frame.height = format.height;
    // A chunk without a stride is taken as tightly packed at 4 bytes per pixel.
    frame.stride = plane.chunk->stride > 0 ? plane.chunk->stride : static_cast<std::ptrdiff_t>(format.width) * 4;
    frame.redFirst = format.redFirst;
    const std::size_t offset = plane.chunk->offset % plane.maxsize;
    // A chunk shorter than the format says shows only the rows it holds.
    const std::size_t bytes = std::min<std::size_t>(plane.chunk->size, plane.maxsize - offset);
    if (frame.stride > 0)
        frame.height = std::min<int>(frame.height, static_cast<int>(bytes / static_cast<std::size_t>(frame.stride)));
    frame.pixels = static_cast<const BYTE*>(plane.data) + offset;
    CopyScreenFrame(frame, surface, area);
    return true;
}

// Returns a copy, so the caller needs no lock afterwards.
std::string PipeWireScreenStream::Failure() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->failure;
}

} // namespace zv::user::gtk
