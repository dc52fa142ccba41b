function out = call_package(name, outputs, args)
%CALL_PACKAGE  All outputs of kxvlibr.<name>(args{:}) as a cell.
out = cell(1, outputs);
[out{:}] = feval(['kxvlibr.' name], args{:});
end
