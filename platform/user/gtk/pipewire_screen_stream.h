// The frames of a screen cast's PipeWire stream, for the screen device context. PipeWire's own
// thread keeps the newest frame's buffer (handing the one before it back to the producer), and a
// reader copies from it whenever it likes: it never waits for a frame. The size follows the
// format the producer settles on, also when it changes mid-run.
#pragma once

#include "platform/gdi/surface.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zv::user::gtk {

class PipeWireScreenStream {
public:
    // Connects over `remote` (a PipeWire connection the portal opened; taken, closed in any case)
    // to the stream of node `node`. Null with `error` set when PipeWire refuses.
    static std::unique_ptr<PipeWireScreenStream> Connect(int remote, std::uint32_t node, std::string& error);
    ~PipeWireScreenStream();
    PipeWireScreenStream(const PipeWireScreenStream&) = delete;
    PipeWireScreenStream& operator=(const PipeWireScreenStream&) = delete;

    // The newest frame's size; 0 x 0 before the first.
    SIZE FrameSize() const;
    // Copies `area` of the newest frame into the same area of the surface (parts off the frame
    // black). False before the first frame.
    bool CopyNewest(gdi::Surface& surface, const RECT& area);
    // Why the stream stopped for good (the producer left, PipeWire failed); empty while it runs.
    std::string Failure() const;

private:
    struct Impl;
    explicit PipeWireScreenStream(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace zv::user::gtk
