/*
 * Keeps internet handles in a tree. Adopt registers a child by weak pointer and gives it the
 * parent's bounds. Close marks a node closed, stops its own work through StopWork, and then closes
 * each child still alive, so closing a session reaches the requests opened under it. An
 * HttpRequest collects headers until Send creates its HttpTransfer, which then serves reads and
 * the status, and which StopWork aborts. InsertInternetObject ties a new object into its parent
 * and then into the handle table.
 */
#include "platform/inet/internet_handles.h"

#include <algorithm>

namespace zv::inet {

void InternetObject::Close()
{
    std::vector<std::weak_ptr<InternetObject>> children;
    {
        std::lock_guard lock(m_treeMutex);
        m_closed = true;
        // m_closed is set before the list is taken, so a concurrent Adopt is refused rather than
        // added to a list already emptied. Children are closed after the lock is released, so a
        // child's Close never runs under its parent's lock.
        children.swap(m_children);
    }
    StopWork();
    for (const auto& weakChild : children) {
        if (auto child = weakChild.lock())
            child->Close();
    }
}

bool InternetObject::IsClosed() const
{
    std::lock_guard lock(m_treeMutex);
    return m_closed;
}

RequestLimits HandleBounds::Over(RequestLimits limits) const
{
    // Each bound replaces only the limit it sets; receive is applied as the stall limit.
    if (connect)
        limits.connect = *connect;
    if (receive)
        limits.stall = *receive;
    return limits;
}

HandleBounds InternetObject::Bounds() const
{
    std::lock_guard lock(m_treeMutex);
    return m_bounds;
}

void InternetObject::SetBounds(const HandleBounds& bounds)
{
    std::lock_guard lock(m_treeMutex);
    m_bounds = bounds;
}

bool InternetObject::Adopt(const std::shared_ptr<InternetObject>& child)
{
    // Bounds takes m_treeMutex itself, so the bounds are read before the lock below is taken.
    const HandleBounds bounds = Bounds();
    child->SetBounds(bounds);
    std::lock_guard lock(m_treeMutex);
    if (m_closed)
        return false;
    // Dead entries are pruned on each adoption, so the list does not grow with requests already
    // freed.
    std::erase_if(m_children, [](const std::weak_ptr<InternetObject>& entry) { return entry.expired(); });
    m_children.push_back(child);
    return true;
}

DWORD HttpRequest::AddHeaders(std::string_view lines)
{
    std::vector<std::string> added;
    while (!lines.empty()) {
        // Lines split at CR or LF, and runs of them are skipped, so "A: 1\r\n\r\nB: 2" yields two
        // headers and no empty one.
        const auto end = std::min(lines.find_first_of("\r\n"), lines.size());
        const std::string_view line = lines.substr(0, end);
        lines.remove_prefix(end);
        while (!lines.empty() && (lines.front() == '\r' || lines.front() == '\n'))
            lines.remove_prefix(1);
        if (line.empty())
            continue;
        const auto colon = line.find(':');
        // A line without a colon, or one starting with a colon, rejects the whole block; nothing
        // is added because lines are only collected until the loop ends.
        if (colon == 0 || colon == std::string_view::npos)
            return ERROR_HTTP_INVALID_HEADER;
        added.emplace_back(line);
    }
    std::lock_guard lock(m_requestMutex);
    if (m_transfer)
        return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
    m_exchange.headers.insert(m_exchange.headers.end(), added.begin(), added.end());
    return ERROR_SUCCESS;
}

DWORD HttpRequest::Send(const std::vector<char>& body)
{
    std::shared_ptr<HttpTransfer> transfer;
    {
        std::lock_guard lock(m_requestMutex);
        if (IsClosed())
            return ERROR_INTERNET_OPERATION_CANCELLED;
        if (m_transfer)
            return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
        // The transfer gets its own copy of the headers and body. Start runs outside the lock, so
        // StopWork, which takes m_requestMutex through CurrentTransfer, can abort it while it
        // starts.
        HttpExchange exchange = m_exchange;
        exchange.body = body;
        transfer = std::make_shared<HttpTransfer>(std::move(exchange), Bounds().Over(GetRequestLimits()));
        m_transfer = transfer;
    }
    return transfer->Start();
}

DWORD HttpRequest::Read(char* buffer, DWORD size, DWORD& read)
{
    read = 0;
    const auto transfer = CurrentTransfer();
    if (!transfer)
        return IsClosed() ? ERROR_INTERNET_OPERATION_CANCELLED : ERROR_INTERNET_INCORRECT_HANDLE_STATE;
    return transfer->Read(buffer, size, read);
}

long HttpRequest::StatusCode() const
{
    const auto transfer = CurrentTransfer();
    return transfer ? transfer->StatusCode() : 0;
}

void HttpRequest::StopWork()
{
    if (const auto transfer = CurrentTransfer())
        transfer->Abort();
}

std::shared_ptr<HttpTransfer> HttpRequest::CurrentTransfer() const
{
    std::lock_guard lock(m_requestMutex);
    return m_transfer;
}

HINTERNET InsertInternetObject(const std::shared_ptr<InternetObject>& parent,
                               std::shared_ptr<InternetObject> object)
{
    if (parent && !parent->Adopt(object)) {
        SetLastError(ERROR_INTERNET_OPERATION_CANCELLED);
        return nullptr;
    }
    HINTERNET handle = zv::win32::InsertHandle(object);
    // If the handle table refuses the object, it is closed so it does no work under its parent,
    // and the caller gets nullptr.
    if (!handle)
        object->Close();
    return handle;
}

} // namespace zv::inet
