// The skin engine's costs on the default skin: loading Zelvante.skn, one full repaint of
// "Skin Main" into its window, the repaint a button's hover makes (by the mouse message, and the
// paint of the button's place alone), and the position slider driven as playback drives it.
#include "platform/skin/skin_control.h"
#include "platform/skin/skin_form.h"
#include "platform/skin/skin_loader.h"
#include "platform/user/headless_display.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "platform/win32/testing/temp_zv_root.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

const std::string kSkinPath = std::string(ZV_SKIN_DIR) + "/Zelvante.skn";

// A window showing "Skin Main" of the default skin, on a fresh machine.
class MainForm {
public:
    MainForm()
    {
        zv::user::headless::SetScreenSize(1366, 768);
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "SkinBenchWindow";
        RegisterClassA(&wc);
        window = CreateWindowExA(0, "SkinBenchWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
        zv::skin::CreateSkinControl(nullptr, IID_ISkinEngine, reinterpret_cast<void**>(&engine));
        std::u16string path(kSkinPath.begin(), kSkinPath.end());
        ok = engine && SUCCEEDED(engine->LoadSkin(path.c_str())) && SUCCEEDED(engine->ApplyForm(window, u"Skin Main"));
        form = zv::skin::SkinForm::Of(window);
    }
    ~MainForm()
    {
        form.reset();
        DestroyWindow(window);
        if (engine)
            engine->Release();
    }

    zv::win32::testing::TempZvRoot root;
    HWND window = nullptr;
    ISkinEngine* engine = nullptr;
    std::shared_ptr<zv::skin::SkinForm> form;
    bool ok = false;
};

void BM_LoadDefaultSkin(benchmark::State& state)
{
    for (auto _ : state) {
        const zv::skin::SkinLoadResult loaded = zv::skin::LoadSkinFile(kSkinPath);
        if (!loaded.skin)
            state.SkipWithError(loaded.error.c_str());
        benchmark::DoNotOptimize(loaded.skin.get());
    }
}
BENCHMARK(BM_LoadDefaultSkin)->Unit(benchmark::kMillisecond);

void BM_FullRepaintOfMainForm(benchmark::State& state)
{
    MainForm main;
    if (!main.ok) {
        state.SkipWithError("the default skin did not apply");
        return;
    }
    RECT client;
    GetClientRect(main.window, &client);
    HDC dc = GetDC(main.window);
    for (auto _ : state)
        main.form->Paint(dc, client, POINT{0, 0});
    ReleaseDC(main.window, dc);
}
BENCHMARK(BM_FullRepaintOfMainForm)->Unit(benchmark::kMicrosecond);

void BM_HoverRepaintOfOneButton(benchmark::State& state)
{
    MainForm main;
    if (!main.ok) {
        state.SkipWithError("the default skin did not apply");
        return;
    }
    const RECT button = main.form->AbsoluteRect(main.form->Find("Button Video Source"));
    HDC dc = GetDC(main.window);
    for (auto _ : state)
        main.form->Paint(dc, button, POINT{0, 0});
    ReleaseDC(main.window, dc);
}
BENCHMARK(BM_HoverRepaintOfOneButton)->Unit(benchmark::kMicrosecond);

// The whole road of a hover: the mouse message, the look change and the repaint through the window
// system, once onto the button and once off it per iteration.
void BM_HoverOnAndOffByMouse(benchmark::State& state)
{
    MainForm main;
    if (!main.ok) {
        state.SkipWithError("the default skin did not apply");
        return;
    }
    const RECT button = main.form->AbsoluteRect(main.form->Find("Button Video Source"));
    const LPARAM over = MAKELPARAM(static_cast<unsigned>(button.left + 5), static_cast<unsigned>(button.top + 5));
    const LPARAM away = MAKELPARAM(static_cast<unsigned>(button.left + 5), static_cast<unsigned>(button.bottom + 2));
    for (auto _ : state) {
        SendMessageA(main.window, WM_MOUSEMOVE, 0, over);
        SendMessageA(main.window, WM_MOUSEMOVE, 0, away);
    }
}
BENCHMARK(BM_HoverOnAndOffByMouse)->Unit(benchmark::kMicrosecond);

// Counts the paints the form's window gets.
int g_paints = 0;
WNDPROC g_formProc = nullptr;

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT)
        ++g_paints;
    return CallWindowProcA(g_formProc, window, message, wParam, lParam);
}

// Playback's position updates: one per frame of a ten-minute video at 30 frames a second, each
// put through the slider's range as the main window does. Most leave the thumb where it is.
void BM_PositionSliderDuringPlayback(benchmark::State& state)
{
    MainForm main;
    ISkinRootElement* root = nullptr;
    ISkinElement* element = nullptr;
    ISkinScrollBar* bar = nullptr;
    if (!main.ok || FAILED(main.engine->GetRootElement(main.window, &root)) ||
        FAILED(root->FindElement(u"Scroll Video Position", &element)) ||
        FAILED(element->QueryInterface(IID_ISkinScrollBar, reinterpret_cast<void**>(&bar)))) {
        state.SkipWithError("no position slider in the default skin");
        return;
    }
    LONG minimum = 0, maximum = 0;
    bar->GetMinimum(&minimum);
    bar->GetMaximum(&maximum);
    g_paints = 0;
    g_formProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(main.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingProc)));
    constexpr long kFrames = 10 * 60 * 30;
    long frame = 0;
    for (auto _ : state) {
        const double played = static_cast<double>(frame) / kFrames;
        bar->SetPosition(minimum + static_cast<LONG>(std::trunc((maximum - minimum) * played)));
        frame = (frame + 1) % kFrames;
    }
    SetWindowLongPtrA(main.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_formProc));
    state.counters["paints_per_1000_updates"] =
        benchmark::Counter(1000.0 * g_paints / static_cast<double>(state.iterations()));
    bar->Release();
    element->Release();
    root->Release();
}
BENCHMARK(BM_PositionSliderDuringPlayback)->Unit(benchmark::kMicrosecond);

} // namespace
