// The path-finding world and request interfaces: a world hands out requests and takes them back;
// everything else a caller does with a request goes through its concrete class.
#pragma once

#include "meta/ClassRegistration.h"

class qIPathFindingRequest
{
public:
    qIPathFindingRequest() = default;
    qIPathFindingRequest(const qIPathFindingRequest&) = default;
    qIPathFindingRequest& operator=(const qIPathFindingRequest&) = default;
    virtual ~qIPathFindingRequest() = default;
};

// Reflected and abstract: implementations name it as their base.
class qIPathFindingWorld
{
    Q_META_CLASS(qIPathFindingWorld, 0x015FA333u)

public:
    qIPathFindingWorld() = default;
    qIPathFindingWorld(const qIPathFindingWorld&) = delete;
    qIPathFindingWorld& operator=(const qIPathFindingWorld&) = delete;
    virtual ~qIPathFindingWorld() = default;

    // A new request in its first state, bound to this world; the caller owns it until it hands
    // it back to ReleaseRequest of the same world.
    virtual qIPathFindingRequest* CreateRequest() = 0;
    // Takes back a request CreateRequest made; this form leaves it alone.
    virtual void ReleaseRequest(qIPathFindingRequest* request) { (void)request; }
};
