function blocks = read_capi_grid(option)
%READ_CAPI_GRID  The C API's scalar results over its grid of states: runs the
%   program KXVLIBR_CAPI_GRID names (tests/capi_grid.cpp) and reads its
%   bits. One element per function and input count: name, axes (a cell of
%   the values along each input), values (states x outputs, the first axis
%   varying fastest) and status (uint32, one per state). With the option
%   '--slopes', the functions that have slopes, each state's values followed
%   by their partial derivatives in the C API's order.
program = getenv('KXVLIBR_CAPI_GRID');
assert(~isempty(program), 'KXVLIBR_CAPI_GRID names the C API grid program');
if nargin < 1
    option = '';
end
[rc, text] = system(['"' program '" ' option]);
assert(rc == 0, 'the C API grid program failed');
lines = strsplit(text, sprintf('\n'));
starts = find(strncmp(lines, 'function ', 9));
blocks = struct('name', {}, 'axes', {}, 'values', {}, 'status', {});
for b = 1:numel(starts)
    head = strsplit(lines{starts(b)}, ' ');
    k = str2double(head{3});
    outputs = str2double(head{4});
    axes = cell(1, k);
    for j = 1:k
        words = strsplit(strtrim(lines{starts(b) + j}), ' ');
        axes{j} = reshape(hex2num(char(words(2:end))), 1, []);
    end
    n = prod(cellfun(@numel, axes));
    rows = char(lines(starts(b) + k + (1:n)));
    assert(all(rows(:, 1) == 's'), 'a short block in the grid');
    values = zeros(n, outputs);
    for o = 1:outputs
        values(:, o) = hex2num(rows(:, 6 + (o - 1) * 17 + (1:16)));
    end
    status = uint32(hex2dec(rows(:, end - 7:end)));
    blocks(end + 1) = struct('name', head{2}, 'axes', {axes}, 'values', values, ...
                             'status', status); %#ok<AGROW>
end
end
