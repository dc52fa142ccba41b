function expect_error(call, id, message)
%EXPECT_ERROR  call() raises the error with this identifier and message
%   (exactly; a message ending in '...' gives its start).
try
    call();
catch err
    assert(strcmp(err.identifier, id), 'error %s (%s), not %s', err.identifier, ...
           err.message, id);
    if numel(message) > 3 && strcmp(message(end - 2:end), '...')
        ok = strncmp(err.message, message, numel(message) - 3);
    else
        ok = strcmp(err.message, message);
    end
    assert(ok, 'error message\n  "%s"\nnot\n  "%s"', err.message, message);
    return;
end
error('test:noError', 'no error %s ("%s")', id, message);
end
