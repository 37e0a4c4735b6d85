#include "tracking/work_queue.h"

#include <QString>

#include "base/qt/executors.h"

namespace kelvra {

SerialWorkQueue::SerialWorkQueue(const std::string& label)
    : m_queue(std::make_unique<SerialQueue>(QString::fromStdString(label))) {}

SerialWorkQueue::~SerialWorkQueue() = default;

void SerialWorkQueue::post(std::function<void()> work) { m_queue->submit(std::move(work)); }

bool SerialWorkQueue::waitForIdle(int timeoutMs) { return m_queue->waitForIdle(timeoutMs); }

}  // namespace kelvra
