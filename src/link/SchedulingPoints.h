#pragma once

// The moments at which a thread of the sender may be descheduled. Each is a point where a test can
// hold that thread or count its turns, to reach the orders of events that the scheduler produces
// only now and then. The plug-in passes none, and the threads go straight on.
class SchedulingPoints
{
public:
    virtual ~SchedulingPoints() = default;

    // A producer has its value's place in the order but has not yet published it.
    virtual void producerReserved() = 0;

    // The writer's thread has looked at the queues and written what it could; it sleeps next,
    // unless this look was to be followed by another.
    virtual void senderLooked() = 0;
};
