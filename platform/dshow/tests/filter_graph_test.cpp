/*
 * Exercises the filter graph object and the filters built around it through their COM interfaces
 * only: naming and refusing filters, building a camera chain with the capture graph builder, the
 * camera's format and colour controls, the sample grabber, running and stopping a chain, the event
 * queue and the video window. Graphs, filters and chains come from the layer fixture's helpers
 * (Create, Query, BindCamera, BuildChain), and the camera numbers passed to them choose test
 * cameras whose formats the expectations below assume. Each test builds its own graph, so no state
 * passes between tests.
 */
#include "layer_fixture.h"

#include "platform/dshow/filter.h"
#include "platform/win32/com.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

using zv::dshow::ComRef;

// The suite adds nothing to LayerTest; it only gives these tests their own name.
class FilterGraphTest : public zv::dshow::testing::LayerTest {};

// A callback that lives on the test's stack: AddRef and Release only count and never delete, so
// refs shows how many holders it has, starting at 1 for the test itself. The counters are atomic
// because BufferCB may be called from another thread while the test reads them.
struct CountingCallback final : ISampleGrabberCB {
    // Asks for no interface: the grabber is expected to need only the methods called directly.
    HRESULT QueryInterface(REFIID, void** ppv) override
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    // Only buffer mode (1) is used; SampleGrabberInterface shows the grabber refuses mode 0
    // anyway.
    HRESULT SampleCB(double, IMediaSample*) override { return E_NOTIMPL; }
    // Records the length so a test can check the frame size, e.g. 160 * 3 * 120 = 57600 bytes for
    // RGB24.
    HRESULT BufferCB(double, BYTE*, LONG length) override
    {
        lastLength = length;
        ++buffers;
        return S_OK;
    }
    std::atomic<ULONG> refs{1};
    std::atomic<int> buffers{0};
    std::atomic<LONG> lastLength{0};
};

// A duplicate name still adds the filter but answers VFW_S_DUPLICATE_NAME, and a null name is
// accepted. A filter already in a graph is refused with E_INVALIDARG, whether it is offered to the
// same graph again or to another one.
TEST_F(FilterGraphTest, AddFilterNamesAndRefusals)
{
    auto graph = Create<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
    auto first = Create<IBaseFilter>(CLSID_NullRenderer, IID_IBaseFilter);
    auto second = Create<IBaseFilter>(CLSID_NullRenderer, IID_IBaseFilter);
    auto third = Create<IBaseFilter>(CLSID_NullRenderer, IID_IBaseFilter);
    EXPECT_EQ(S_OK, graph->AddFilter(first.get(), u"Null"));
    EXPECT_EQ(VFW_S_DUPLICATE_NAME, graph->AddFilter(second.get(), u"Null"));
    EXPECT_EQ(S_OK, graph->AddFilter(third.get(), nullptr));
    EXPECT_EQ(E_INVALIDARG, graph->AddFilter(first.get(), u"Again")); // already in a graph
    EXPECT_EQ(E_POINTER, graph->AddFilter(nullptr, u"None"));
    auto other = Create<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
    EXPECT_EQ(E_INVALIDARG, other->AddFilter(first.get(), u"Null"));
}

// RenderStream needs a graph set first (E_UNEXPECTED), SetFiltergraph accepts only one graph, and
// both filters must already be in that graph (VFW_E_NOT_IN_GRAPH) before a stream can be rendered.
TEST_F(FilterGraphTest, RenderStreamNeedsTheFiltersInTheGraphAndEndsInARenderer)
{
    auto graph = Create<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
    auto builder = Create<ICaptureGraphBuilder2>(CLSID_CaptureGraphBuilder2, IID_ICaptureGraphBuilder2);
    auto camera = BindCamera(0);
    auto grabber = Create<IBaseFilter>(CLSID_SampleGrabber, IID_IBaseFilter);
    EXPECT_EQ(E_UNEXPECTED, builder->RenderStream(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, camera.get(), grabber.get(), nullptr));
    ASSERT_EQ(S_OK, builder->SetFiltergraph(graph.get()));
    EXPECT_EQ(E_UNEXPECTED, builder->SetFiltergraph(graph.get()));
    EXPECT_EQ(VFW_E_NOT_IN_GRAPH,
              builder->RenderStream(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, camera.get(), grabber.get(), nullptr));
    ASSERT_EQ(S_OK, graph->AddFilter(camera.get(), nullptr));
    ASSERT_EQ(S_OK, graph->AddFilter(grabber.get(), u"Grabber"));
    EXPECT_EQ(E_FAIL, builder->RenderStream(&PIN_CATEGORY_PREVIEW, &MEDIATYPE_Video, camera.get(), grabber.get(),
                                            nullptr)); // no preview pin
    // Without a renderer of the caller's the stream ends in the graph's video renderer.
    EXPECT_EQ(S_OK, builder->RenderStream(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, camera.get(), grabber.get(),
                                          nullptr));
    // The grabber's output must now be connected; the peer's owner shows which renderer was added
    // to finish the stream.
    zv::dshow::Pin* grabberOut = zv::dshow::AsLayerFilter(grabber.get())->FindPin(PINDIR_OUTPUT, nullptr, nullptr, false);
    ASSERT_NE(nullptr, grabberOut->Peer());
    EXPECT_EQ(u"Video Renderer", grabberOut->Peer()->Owner().Name());
}

// Camera 0 offers two RGB24 capabilities; 128 is the size of VIDEO_STREAM_CONFIG_CAPS, the
// structure the caps buffer is filled as.
TEST_F(FilterGraphTest, StreamConfigOfTheCapturePin)
{
    auto chain = BuildChain(0);
    IAMStreamConfig* config = nullptr;
    ASSERT_EQ(S_OK, chain.builder->FindInterface(&PIN_CATEGORY_CAPTURE, nullptr, chain.camera.get(), IID_IAMStreamConfig,
                                                 reinterpret_cast<void**>(&config)));
    auto streamConfig = ComRef<IAMStreamConfig>::Adopt(config);
    int count = 0, size = 0;
    ASSERT_EQ(S_OK, config->GetNumberOfCapabilities(&count, &size));
    EXPECT_EQ(2, count);
    EXPECT_EQ(128, size);

    struct Expected {
        LONG width;
        LONG height;
        REFERENCE_TIME minInterval;
    } expected[] = {{640, 480, 333333}, {320, 240, 666666}};
    for (int i = 0; i < count; ++i) {
        AM_MEDIA_TYPE* pmt = nullptr;
        VIDEO_STREAM_CONFIG_CAPS caps{};
        ASSERT_EQ(S_OK, config->GetStreamCaps(i, &pmt, reinterpret_cast<BYTE*>(&caps)));
        EXPECT_EQ(MEDIATYPE_Video, pmt->majortype);
        EXPECT_EQ(MEDIASUBTYPE_RGB24, pmt->subtype);
        EXPECT_EQ(FORMAT_VideoInfo, pmt->formattype);
        ASSERT_EQ(sizeof(VIDEOINFOHEADER), pmt->cbFormat);
        const auto* info = reinterpret_cast<VIDEOINFOHEADER*>(pmt->pbFormat);
        EXPECT_EQ(expected[i].width, info->bmiHeader.biWidth);
        EXPECT_EQ(expected[i].height, info->bmiHeader.biHeight);
        EXPECT_EQ(24, info->bmiHeader.biBitCount);
        // RGB24 has three bytes a pixel, so 640 x 480 gives 640 * 3 * 480 = 921600 bytes.
        EXPECT_EQ(static_cast<DWORD>(expected[i].width * 3 * expected[i].height), info->bmiHeader.biSizeImage);
        EXPECT_EQ(expected[i].width, caps.MinCroppingSize.cx);
        EXPECT_EQ(expected[i].width, caps.MaxCroppingSize.cx);
        EXPECT_EQ(expected[i].height, caps.MaxCroppingSize.cy);
        EXPECT_EQ(expected[i].minInterval, caps.MinFrameInterval);
        EXPECT_EQ(10000000, caps.MaxFrameInterval);
        // The media type and its format block are both task memory handed to the caller, so each
        // index frees both.
        CoTaskMemFree(pmt->pbFormat);
        CoTaskMemFree(pmt);
    }
    // A non-null value is planted first so the test can see that an index past the last capability
    // (2 == count) clears the output and answers S_FALSE.
    AM_MEDIA_TYPE* pmt = reinterpret_cast<AM_MEDIA_TYPE*>(1);
    VIDEO_STREAM_CONFIG_CAPS caps{};
    EXPECT_EQ(S_FALSE, config->GetStreamCaps(2, &pmt, reinterpret_cast<BYTE*>(&caps)));
    EXPECT_EQ(nullptr, pmt);

    // The current format is the first capability until set; sizes and rates outside the
    // capabilities are refused.
    ASSERT_EQ(S_OK, config->GetFormat(&pmt));
    auto* info = reinterpret_cast<VIDEOINFOHEADER*>(pmt->pbFormat);
    EXPECT_EQ(640, info->bmiHeader.biWidth);
    EXPECT_EQ(333333, info->AvgTimePerFrame);
    struct Change {
        LONG width;
        LONG height;
        REFERENCE_TIME interval;
        WORD bits;
        HRESULT expected;
    } changes[] = {{320, 240, 0, 24, S_OK},           {320, 240, 333333, 24, VFW_E_INVALIDMEDIATYPE},
                   {400, 300, 0, 24, VFW_E_INVALIDMEDIATYPE}, {320, -240, 0, 24, VFW_E_INVALIDMEDIATYPE},
                   {640, 480, 0, 32, VFW_E_INVALIDMEDIATYPE}, {640, 480, 1000000, 24, S_OK}};
    for (const Change& c : changes) {
        info->bmiHeader.biWidth = c.width;
        info->bmiHeader.biHeight = c.height;
        info->bmiHeader.biBitCount = c.bits;
        info->AvgTimePerFrame = c.interval;
        EXPECT_EQ(c.expected, config->SetFormat(pmt)) << c.width << "x" << c.height << " @" << c.interval;
    }
    CoTaskMemFree(pmt->pbFormat);
    CoTaskMemFree(pmt);
    // The last accepted change is now the current format, so width 640 and interval 1000000 come
    // back rather than the first capability.
    ASSERT_EQ(S_OK, config->GetFormat(&pmt));
    info = reinterpret_cast<VIDEOINFOHEADER*>(pmt->pbFormat);
    EXPECT_EQ(640, info->bmiHeader.biWidth);
    EXPECT_EQ(1000000, info->AvgTimePerFrame);

    // Not while the graph runs.
    auto control = Query<IMediaControl>(chain.graph.get(), IID_IMediaControl);
    // SetFormat is refused with VFW_E_NOT_STOPPED while the graph runs and accepted again once it
    // has stopped.
    ASSERT_TRUE(SUCCEEDED(control->Run()));
    EXPECT_EQ(VFW_E_NOT_STOPPED, config->SetFormat(pmt));
    EXPECT_EQ(S_OK, control->Stop());
    EXPECT_EQ(S_OK, config->SetFormat(pmt));
    CoTaskMemFree(pmt->pbFormat);
    CoTaskMemFree(pmt);
}

// Camera 1's colour controls: brightness, contrast, hue and saturation each span -1000 to 1000
// with default 0, and take manual values only. Gain, sharpness and unknown ids are unsupported,
// and the chain offers no video control, crossbar or property pages.
TEST_F(FilterGraphTest, ProcAmpOverTheCamerasColourBalance)
{
    auto chain = BuildChain(1);
    IAMVideoProcAmp* procAmp = nullptr;
    ASSERT_EQ(S_OK, chain.builder->FindInterface(&PIN_CATEGORY_CAPTURE, nullptr, chain.camera.get(), IID_IAMVideoProcAmp,
                                                 reinterpret_cast<void**>(&procAmp)));
    auto held = ComRef<IAMVideoProcAmp>::Adopt(procAmp);
    for (LONG property : {VideoProcAmp_Brightness, VideoProcAmp_Contrast, VideoProcAmp_Hue, VideoProcAmp_Saturation}) {
        LONG min = 0, max = 0, step = 0, def = 0, flags = 0;
        ASSERT_EQ(S_OK, procAmp->GetRange(property, &min, &max, &step, &def, &flags)) << property;
        EXPECT_EQ(-1000, min);
        EXPECT_EQ(1000, max);
        EXPECT_EQ(0, def);
        EXPECT_EQ(VideoProcAmp_Flags_Manual, flags);
        EXPECT_EQ(S_OK, procAmp->Set(property, 250, VideoProcAmp_Flags_Manual));
        LONG value = 0;
        EXPECT_EQ(S_OK, procAmp->Get(property, &value, &flags));
        EXPECT_EQ(250, value);
        // 1001 is one past the maximum, and automatic mode is refused even with an in-range value.
        EXPECT_EQ(E_INVALIDARG, procAmp->Set(property, 1001, VideoProcAmp_Flags_Manual));
        EXPECT_EQ(E_INVALIDARG, procAmp->Set(property, 0, VideoProcAmp_Flags_Auto));
    }
    LONG min = 0, max = 0, step = 0, def = 0, flags = 0, value = 0;
    EXPECT_EQ(E_PROP_ID_UNSUPPORTED, procAmp->GetRange(VideoProcAmp_Gain, &min, &max, &step, &def, &flags));
    EXPECT_EQ(E_PROP_ID_UNSUPPORTED, procAmp->Get(VideoProcAmp_Sharpness, &value, &flags));
    // 42 lies outside the VideoProcAmp property ids.
    EXPECT_EQ(E_PROP_ID_UNSUPPORTED, procAmp->Set(42, 0, VideoProcAmp_Flags_Manual));
    void* none = nullptr;
    EXPECT_EQ(E_NOINTERFACE, chain.builder->FindInterface(&PIN_CATEGORY_CAPTURE, nullptr, chain.camera.get(),
                                                          IID_IAMVideoControl, &none));
    EXPECT_EQ(E_NOINTERFACE, chain.builder->FindInterface(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, chain.camera.get(),
                                                          IID_IAMCrossbar, &none));
    EXPECT_EQ(E_NOINTERFACE, procAmp->QueryInterface(IID_ISpecifyPropertyPages, &none));
}

// A grabber outside any graph: it takes video types only, does not buffer samples, and accepts
// callbacks in mode 1 alone, holding a reference to the callback while it is set.
TEST_F(FilterGraphTest, SampleGrabberInterface)
{
    auto grabberFilter = Create<IBaseFilter>(CLSID_SampleGrabber, IID_IBaseFilter);
    auto grabber = Query<ISampleGrabber>(grabberFilter.get(), IID_ISampleGrabber);
    AM_MEDIA_TYPE type{};
    type.majortype = MEDIATYPE_Audio;
    EXPECT_EQ(VFW_E_INVALIDMEDIATYPE, grabber->SetMediaType(&type));
    type.majortype = MEDIATYPE_Video;
    type.subtype = MEDIASUBTYPE_RGB24;
    EXPECT_EQ(S_OK, grabber->SetMediaType(&type));
    EXPECT_EQ(E_POINTER, grabber->SetMediaType(nullptr));
    EXPECT_EQ(S_OK, grabber->SetBufferSamples(FALSE));
    EXPECT_EQ(E_NOTIMPL, grabber->SetBufferSamples(TRUE));
    CountingCallback callback;
    EXPECT_EQ(E_NOTIMPL, grabber->SetCallback(&callback, 0));
    EXPECT_EQ(E_INVALIDARG, grabber->SetCallback(&callback, 2));
    EXPECT_EQ(S_OK, grabber->SetCallback(&callback, 1));
    EXPECT_EQ(2u, callback.refs.load()); // the grabber holds the callback
    // Clearing the callback gives the grabber's reference back, so the count returns to the test's
    // own 1.
    EXPECT_EQ(S_OK, grabber->SetCallback(nullptr, 1));
    EXPECT_EQ(1u, callback.refs.load());
    AM_MEDIA_TYPE connected{};
    EXPECT_EQ(VFW_E_NOT_CONNECTED, grabber->GetConnectedMediaType(&connected));
    EXPECT_EQ(E_POINTER, grabber->GetConnectedMediaType(nullptr));
}

TEST_F(FilterGraphTest, RunningChainDeliversFramesAndStopsThem)
{
    auto chain = BuildChain(1); // 160 x 120
    auto grabber = Query<ISampleGrabber>(chain.grabber.get(), IID_ISampleGrabber);
    CountingCallback callback;
    ASSERT_EQ(S_OK, grabber->SetCallback(&callback, 1));
    AM_MEDIA_TYPE connected{};
    // The connection already fixed the type, so it is available before the graph runs.
    ASSERT_EQ(S_OK, grabber->GetConnectedMediaType(&connected)); // known from the connection already
    EXPECT_EQ(160, reinterpret_cast<VIDEOINFOHEADER*>(connected.pbFormat)->bmiHeader.biWidth);
    EXPECT_EQ(1000000, reinterpret_cast<VIDEOINFOHEADER*>(connected.pbFormat)->AvgTimePerFrame);
    // The type itself is on the stack; only its format block belongs to the caller.
    CoTaskMemFree(connected.pbFormat);

    auto control = Query<IMediaControl>(chain.graph.get(), IID_IMediaControl);
    OAFilterState state = State_Running;
    EXPECT_EQ(S_OK, control->GetState(0, &state));
    EXPECT_EQ(State_Stopped, state);
    const HRESULT run = control->Run();
    // Run may answer S_FALSE while the change to running is still under way; GetState with a 5000
    // ms timeout waits for it.
    ASSERT_TRUE(run == S_OK || run == S_FALSE);
    EXPECT_EQ(S_OK, control->GetState(5000, &state));
    EXPECT_EQ(State_Running, state);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (callback.buffers.load() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(callback.buffers.load(), 2);
    EXPECT_EQ(160 * 3 * 120, callback.lastLength.load());

    EXPECT_EQ(S_OK, control->Pause());
    // A paused live source cannot cue frames, so GetState reports VFW_S_CANT_CUE alongside the
    // paused state.
    EXPECT_EQ(VFW_S_CANT_CUE, control->GetState(5000, &state)); // a paused live source
    EXPECT_EQ(State_Paused, state);
    EXPECT_EQ(S_OK, control->Stop());
    const int atStop = callback.buffers.load();
    // At 10 frames a second (interval 1000000) a frame comes every 100 ms, so waiting 150 ms would
    // show any frame delivered after Stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(150)); // more than a frame interval at 10 per second
    EXPECT_EQ(atStop, callback.buffers.load());
    // Cleared before the callback leaves scope, because the grabber still points at this stack
    // object.
    EXPECT_EQ(S_OK, grabber->SetCallback(nullptr, 1));
}

TEST_F(FilterGraphTest, EndOfStreamAndLostDeviceBecomeGraphEvents)
{
    auto chain = BuildChain(0);
    auto control = Query<IMediaControl>(chain.graph.get(), IID_IMediaControl);
    auto events = Query<IMediaEventEx>(chain.graph.get(), IID_IMediaEventEx);
    LONG code = 0;
    LONG_PTR param1 = 0, param2 = 0;
    // An empty queue with a zero timeout answers E_ABORT at once; unplugging a camera id that does
    // not exist reports false.
    EXPECT_EQ(E_ABORT, events->GetEvent(&code, &param1, &param2, 0));
    EXPECT_FALSE(zv::dshow::testing::UnplugTestCamera("zv-test-camera:7"));

    ASSERT_TRUE(SUCCEEDED(control->Run()));
    OAFilterState state = State_Stopped;
    ASSERT_EQ(S_OK, control->GetState(5000, &state));
    ASSERT_TRUE(zv::dshow::testing::UnplugTestCamera("zv-test-camera:0"));
    ASSERT_EQ(S_OK, events->GetEvent(&code, &param1, &param2, 10000));
    EXPECT_EQ(EC_DEVICE_LOST, code);
    // The lost device event names the camera filter in param1, and FreeEventParams gives back the
    // reference the queue holds on it.
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(chain.camera.get()), param1);
    EXPECT_EQ(0, param2);
    EXPECT_EQ(S_OK, events->FreeEventParams(code, param1, param2));
    EXPECT_EQ(S_OK, control->Stop());

    // The same chain runs again after the unplug and Stop; an ended stream then arrives as
    // EC_COMPLETE with S_OK.
    ASSERT_TRUE(SUCCEEDED(control->Run()));
    ASSERT_EQ(S_OK, control->GetState(5000, &state));
    ASSERT_TRUE(zv::dshow::testing::EndTestCameraStream("zv-test-camera:0"));
    ASSERT_EQ(S_OK, events->GetEvent(&code, &param1, &param2, 10000));
    EXPECT_EQ(EC_COMPLETE, code);
    EXPECT_EQ(S_OK, param1);
    EXPECT_EQ(S_OK, control->Stop());
}

// Events reported through IMediaEventSink come out of IMediaEventEx in the order reported. For
// EC_DEVICE_LOST the queue takes over one reference to the filter, which FreeEventParams or the
// graph's destruction gives back.
TEST_F(FilterGraphTest, EventsReportedToTheSinkComeOutInOrderAndKeepTheirFilter)
{
    auto lost = Create<IBaseFilter>(CLSID_NullRenderer, IID_IBaseFilter);
    // AddRef followed by Release leaves the count unchanged, and Release's return value reads it.
    const auto references = [&] {
        lost->AddRef();
        return lost->Release();
    };
    const ULONG own = references();
    const LONG_PTR filter = reinterpret_cast<LONG_PTR>(lost.get());
    const struct {
        LONG code;
        LONG_PTR param1;
        LONG_PTR param2;
    } reported[] = {{EC_USERABORT, 0, 0}, {EC_DEVICE_LOST, filter, 0}, {0x55, 7, -1}, {EC_COMPLETE, S_OK, 0}};
    auto graph = Create<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
    auto sink = Query<IMediaEventSink>(graph.get(), IID_IMediaEventSink);
    auto events = Query<IMediaEventEx>(graph.get(), IID_IMediaEventEx);
    for (int round = 0; round < 2; ++round) {
        for (const auto& event : reported) {
            // The reference added here is the one the queue takes over, so the test's own count
            // stays as it was.
            if (event.code == EC_DEVICE_LOST) lost->AddRef(); // the queue takes it over
            EXPECT_EQ(S_OK, sink->Notify(event.code, event.param1, event.param2));
        }
        EXPECT_EQ(own + 1, references());
        // In the second round the events stay queued, so only destroying the graph can give the
        // reference back.
        if (round == 1) break; // left queued: the graph gives the filter back when it goes
        for (const auto& event : reported) {
            LONG code = 0;
            LONG_PTR param1 = 0, param2 = 0;
            ASSERT_EQ(S_OK, events->GetEvent(&code, &param1, &param2, 0));
            EXPECT_EQ(event.code, code);
            EXPECT_EQ(event.param1, param1);
            EXPECT_EQ(event.param2, param2);
            EXPECT_EQ(S_OK, events->FreeEventParams(code, param1, param2));
        }
        LONG code = 0;
        LONG_PTR param1 = 0, param2 = 0;
        EXPECT_EQ(E_ABORT, events->GetEvent(&code, &param1, &param2, 0));
        EXPECT_EQ(own, references());
    }
    // All three references to the graph are dropped, so the graph goes and releases the filter
    // still held in its queue.
    sink = {};
    events = {};
    graph = {};
    EXPECT_EQ(own, references());
}

// Camera 1's chain has no windowed renderer, so every video window call answers E_NOINTERFACE. The
// graph accepts only a null clock and refuses any other with E_NOTIMPL.
TEST_F(FilterGraphTest, NoVideoWindowWithoutAWindowedRenderer)
{
    auto chain = BuildChain(1);
    auto window = Query<IVideoWindow>(chain.graph.get(), IID_IVideoWindow);
    EXPECT_EQ(E_NOINTERFACE, window->put_Visible(TRUE));
    EXPECT_EQ(E_NOINTERFACE, window->put_Owner(0));
    EXPECT_EQ(E_NOINTERFACE, window->SetWindowPosition(0, 0, 10, 10));
    auto mediaFilter = Query<IMediaFilter>(chain.graph.get(), IID_IMediaFilter);
    EXPECT_EQ(S_OK, mediaFilter->SetSyncSource(nullptr));
    EXPECT_EQ(E_NOTIMPL, mediaFilter->SetSyncSource(reinterpret_cast<IReferenceClock*>(1)));
    // Both event interfaces are the same object.
    void* event = nullptr;
    void* eventEx = nullptr;
    ASSERT_EQ(S_OK, chain.graph->QueryInterface(IID_IMediaEvent, &event));
    ASSERT_EQ(S_OK, chain.graph->QueryInterface(IID_IMediaEventEx, &eventEx));
    EXPECT_EQ(event, eventEx);
    // Each successful QueryInterface added a reference, given back here.
    static_cast<IUnknown*>(event)->Release();
    static_cast<IUnknown*>(eventEx)->Release();
}

} // namespace
